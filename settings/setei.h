// The time correction dialog.
#pragma once

#include "win32/Form.h"

namespace vesper {

class TFormSetei : public win::Form {
public:
    TFormSetei();
};

extern TFormSetei* FormSetei;

}  // namespace vesper

// The information window.
#pragma once

#include "win32/Form.h"

namespace vesper {

class TFormInfo : public win::Form {
public:
    TFormInfo();
};

extern TFormInfo* FormInfo;

}  // namespace vesper

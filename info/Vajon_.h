// The version window.
#pragma once

#include "win32/Form.h"

namespace vesper {

class TFormvajon : public win::Form {
public:
    TFormvajon();
};

extern TFormvajon* Formvajon;

}  // namespace vesper

// The version window: the help and version text in an editable memo that is
// never saved. Created hidden; closing it only hides it.
#pragma once

#include "win32/Controls.h"
#include "win32/Form.h"

namespace vesper {

class TFormvajon : public win::Form {
public:
    TFormvajon();

    win::Memo Memo1;

protected:
    void CreateChildren() override;
};

extern TFormvajon* Formvajon;

}  // namespace vesper

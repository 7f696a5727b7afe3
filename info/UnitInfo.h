// The information window: the program's icon, its title and the author
// line. It stays above ordinary windows and takes no input; closing it only
// hides it.
#pragma once

#include "win32/Controls.h"
#include "win32/Form.h"

namespace vesper {

class TFormInfo : public win::Form {
public:
    TFormInfo();

    win::StaticImage Image1;
    win::Label Label1;
    win::Label Label2;

protected:
    void CreateChildren() override;
};

extern TFormInfo* FormInfo;

}  // namespace vesper

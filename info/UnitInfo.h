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

    // The icon at `size` pixels; LoadIconWithScaleDown where the system has
    // it (tests may put another call in its place), else LoadImage.
    static win::UniqueIcon LoadPicture(int size);
    static inline HRESULT(WINAPI* PictureLoader)(HINSTANCE, PCWSTR, int, int, HICON*) = nullptr;

protected:
    void CreateChildren() override;
};

extern TFormInfo* FormInfo;

}  // namespace vesper

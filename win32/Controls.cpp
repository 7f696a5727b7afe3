#include "win32/Controls.h"

#include <algorithm>

#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
// Child ids only have to be unique among a form's children.
int NextControlId() {
    // Counts up from 1000, clear of IDOK, IDCANCEL and the other small standard ids. The form
    // relies on the ids being distinct when it finds a control by id for WM_MEASUREITEM and when
    // it names the focused button for DM_GETDEFID. The counter has no lock, so controls are to be
    // created on one thread.
    static int next = 1000;
    return next++;
}

HINSTANCE Instance() {
    return ::GetModuleHandleW(nullptr);
}

// Size of a single-line text in the control's current font.
SIZE TextSize(HWND hwnd, const std::wstring& text) {
    WindowDc dc(hwnd);
    // WM_GETFONT answers null while the control uses the system font, so a stock font stands in
    // for measuring.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    SelectedObject keep(dc.get(), font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    // DT_CALCRECT only grows this rectangle to the text and draws nothing. Without DT_NOPREFIX a
    // single "&" marks an access key and adds no width.
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The one probe shared by HighContrastOn and SetHighContrastProbe, built at first use.
HighContrastProbe& ContrastProbe() {
    static HighContrastProbe probe;
    return probe;
}
}  // namespace

bool HighContrastOn() {
    if (ContrastProbe()) return ContrastProbe()();
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    // On failure (no such setting) there is no high contrast to follow.
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

HighContrastProbe SetHighContrastProbe(HighContrastProbe probe) {
    // Moves the old probe out before the new one goes in, so a caller can put it back later by
    // passing the returned value.
    HighContrastProbe old = std::move(ContrastProbe());
    ContrastProbe() = std::move(probe);
    return old;
}

// ---------------------------------------------------------------- Control

Control::~Control() {
    // The order matters. Unregistering first means that messages sent to the form during
    // destruction no longer find this object, and removing the subclass keeps WM_NCDESTROY from
    // calling release() on the handle that reset() is destroying.
    if (form_) form_->UnregisterControl(*this);
    if (hwnd_) ::RemoveWindowSubclass(hwnd_.get(), &Control::SubclassProc, 0);
    hwnd_.reset();
}

// If window creation fails, Check throws before any member but the id is set and before the form
// knows the control, so there is nothing to undo.
void Control::CreateWindowIn(Form& form, const wchar_t* className, const std::wstring& text, DWORD style,
                             DWORD exStyle, const Bounds& designed) {
    id_ = NextControlId();
    HWND hwnd =
        Check(::CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                form.Scale(designed.Left), form.Scale(designed.Top),
                                form.Scale(designed.Width), form.Scale(designed.Height), form.Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), Instance(), nullptr),
              "CreateWindowExW");
    // Must come before RegisterControl, which reads Handle() to send the form's font to the new
    // window.
    hwnd_.reset(hwnd);
    designed_ = designed;
    // The form's window may take this one down before we go; hear of it.
    ::SetWindowSubclass(hwnd, &Control::SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    form_ = &form;
    form.RegisterControl(*this);
}

LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                       DWORD_PTR self) {
    // The window is going away by itself, usually with its parent. Releasing the handle without
    // destroying it prevents a second DestroyWindow and makes the methods that test the handle do
    // nothing from here on.
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, &Control::SubclassProc, id);
        (void)reinterpret_cast<Control*>(self)->hwnd_.release();
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

void Control::SetEnabled(bool enabled) {
    if (hwnd_) ::EnableWindow(hwnd_.get(), enabled ? TRUE : FALSE);
}

bool Control::Enabled() const {
    // False as well when there is no window, which Click relies on.
    return hwnd_ && ::IsWindowEnabled(hwnd_.get());
}

void Control::SetText(const std::string& utf8) {
    if (hwnd_) ::SetWindowTextW(hwnd_.get(), Widen(utf8).c_str());
}

std::string Control::Text() const {
    if (!hwnd_) return {};
    // One extra character leaves room for the terminator, and the count GetWindowTextW returns
    // then cuts it off. For "abc" the length is 3, the buffer 4 and the final size 3. The reported
    // length may also exceed the real one, which the same resize corrects.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd_.get())) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(hwnd_.get(), text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void Control::SetDesignedBounds(const Bounds& designed) {
    designed_ = designed;
    Rescale();
}

void Control::Rescale() {
    // Works from designed_, which scaling never changes, so rounding does not build up. A width of
    // 75 becomes 113 at 144 DPI and is exactly 75 again at 96.
    if (!hwnd_ || !form_) return;
    ::SetWindowPos(hwnd_.get(), nullptr, form_->Scale(designed_.Left), form_->Scale(designed_.Top),
                   form_->Scale(designed_.Width), form_->Scale(designed_.Height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- Label

void Label::Create(Form& form, const std::wstring& caption, const Bounds& designed) {
    CreateWindowIn(form, L"STATIC", caption, wordWrap_ ? SS_LEFT | SS_NOPREFIX : SS_LEFTNOWORDWRAP, 0,
                   designed);
    ApplyFontAndSize();
}

void Label::Rescale() {
    Control::Rescale();
    ApplyFontAndSize();
    if (wordWrap_) BreakLines();
}

void Label::SetText(const std::string& utf8) {
    if (!wordWrap_) return Control::SetText(utf8);
    text_ = Widen(utf8);
    BreakLines();
}

std::string Label::Text() const {
    return wordWrap_ ? Narrow(text_) : Control::Text();
}

namespace {
// Where a word with no blank that is wider than `width` must break: after
// the last '.', '-' or ':' in the longest part that fits (in its second
// half), else where that part ends; never inside a surrogate pair.
std::size_t WordBreak(HWND hwnd, const std::wstring& word, LONG width) {
    std::size_t low = 1, high = word.size() - 1;  // the longest prefix that fits, at least one character
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (TextSize(hwnd, word.substr(0, mid)).cx <= width)
            low = mid;
        else
            high = mid - 1;
    }
    std::size_t cut = low;
    for (std::size_t i = low; i > low / 2 && i > 1; --i)
        if (word[i - 1] == L'.' || word[i - 1] == L'-' || word[i - 1] == L':') {
            cut = i;
            break;
        }
    if (cut > 1 && IS_HIGH_SURROGATE(word[cut - 1])) --cut;
    return cut;
}

// The text's lines, broken greedily at the blanks `mayBreak` allows, none
// wider than `width` where those blanks allow; a name or number with no
// blank that is wider than the whole line is broken inside where it must
// (a server's name of 68 letters). `fits` says whether every line fits.
std::wstring BreakAtBlanks(HWND hwnd, const std::wstring& text, LONG width,
                           bool (*mayBreak)(const std::wstring&, std::size_t), bool& fits) {
    std::wstring shown, line;
    fits = true;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t blank = at;
        while (blank < text.size() && !(text[blank] == L' ' && mayBreak(text, blank))) ++blank;
        std::wstring word = text.substr(at, blank - at);
        at = blank + 1;
        if (word.find(L' ') == std::wstring::npos && word.size() > 1 && TextSize(hwnd, word).cx > width) {
            // On a line of its own, in as many pieces as it takes.
            if (!line.empty()) {
                fits = fits && TextSize(hwnd, line).cx <= width;
                shown += line + L"\r\n";
                line.clear();
            }
            while (word.size() > 1 && TextSize(hwnd, word).cx > width) {
                const std::size_t cut = WordBreak(hwnd, word, width);
                shown += word.substr(0, cut) + L"\r\n";
                word.erase(0, cut);
            }
            line = word;
            continue;
        }
        const std::wstring longer = line.empty() ? word : line + L' ' + word;
        if (!line.empty() && TextSize(hwnd, longer).cx > width) {
            fits = fits && TextSize(hwnd, line).cx <= width;
            shown += line + L"\r\n";
            line = word;
        } else {
            line = longer;
        }
    }
    fits = fits && TextSize(hwnd, line).cx <= width;
    return shown + line;
}

bool AnyBlank(const std::wstring&, std::size_t) {
    return true;
}

// A blank outside parentheses: "(往復 1 ms, 誤差 ±1 ms)" stays on one line.
bool BlankOutsideParentheses(const std::wstring& text, std::size_t at) {
    int depth = 0;
    for (std::size_t i = 0; i < at; ++i) depth += text[i] == L'(' ? 1 : text[i] == L')' ? -1 : 0;
    return depth <= 0;
}
}  // namespace

void Label::BreakLines() {
    if (!Handle()) return;
    RECT client{};
    ::GetClientRect(Handle(), &client);
    // A parenthesised part is kept whole where that takes no more lines.
    bool fits = false, anyFits = false;
    const std::wstring whole = BreakAtBlanks(Handle(), text_, client.right, BlankOutsideParentheses, fits);
    const std::wstring any = BreakAtBlanks(Handle(), text_, client.right, AnyBlank, anyFits);
    const auto lines = [](const std::wstring& t) { return std::count(t.begin(), t.end(), L'\n'); };
    const std::wstring& shown = fits && lines(whole) <= lines(any) ? whole : any;
    lines_ = static_cast<int>(lines(shown)) + 1;
    ::SetWindowTextW(Handle(), shown.c_str());
}

void Label::ApplyFontAndSize() {
    if (!Owner() || !Handle()) return;
    // The font has to be in place before the text is measured, because TextSize asks the window
    // for its current font.
    if (ownFont_) {
        font_ = Owner()->MakeFont(*ownFont_);
        ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    if (autoSize_) {
        std::wstring caption(static_cast<std::size_t>(::GetWindowTextLengthW(Handle())) + 1, L'\0');
        caption.resize(static_cast<std::size_t>(
            ::GetWindowTextW(Handle(), caption.data(), static_cast<int>(caption.size()))));
        // The new size keeps the top-left corner, so the text grows to the right and down.
        const SIZE size = TextSize(Handle(), caption);
        ::SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

HBRUSH Label::OnCtlColor(HDC dc) {
    // Null tells the form's WndProc to apply its own text colour, background colour and brush.
    if (!ownFont_ || !Owner()) return nullptr;  // the form's colours
    // A designed colour (navy) may be unreadable on a contrast theme's face.
    ::SetTextColor(dc, HighContrastOn() ? ::GetSysColor(COLOR_BTNTEXT) : ColorToRGB(ownFont_->FontColor));
    ::SetBkColor(dc, ColorToRGB(Owner()->GetColor()));
    // The brush stays the form's property; it is lent for this message and must not be deleted
    // here.
    return Owner()->BackgroundBrush();
}

// ---------------------------------------------------------------- ReadOnlyEdit

void ReadOnlyEdit::Create(Form& form, const std::wstring& text, const Bounds& designed) {
    CreateWindowIn(form, L"EDIT", text, WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE,
                   designed);
}

HBRUSH ReadOnlyEdit::OnCtlColor(HDC dc) {
    // Read-only edits ask with WM_CTLCOLORSTATIC; keep the look of an edit.
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
    // A system brush, shared and never to be deleted.
    return ::GetSysColorBrush(COLOR_WINDOW);
}

// ---------------------------------------------------------------- UpDown

void UpDown::Create(Form& form, const Bounds& designed, int min, int max, int position,
                    const std::wstring& name) {
    min_ = min;
    max_ = max;
    // Arrow keys only: no alignment style (which would move the control
    // beside its field) and no UDS_SETBUDDYINT (the field's text is the
    // row's to write).
    CreateWindowIn(form, UPDOWN_CLASSW, name, UDS_ARROWKEYS, 0, designed);
    // Some up-downs pick their own width when created; keep the designed one.
    ::SetWindowPos(Handle(), nullptr, 0, 0, form.Scale(designed.Width), form.Scale(designed.Height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
    ::SendMessageW(Handle(), UDM_SETPOS32, 0, static_cast<LPARAM>(position));
    // One step per press and per repeat: no acceleration while held.
    UDACCEL accel{0, 1};
    ::SendMessageW(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

void UpDown::SetBuddy(const Control& field) {
    if (Handle()) ::SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(field.Handle()), 0);
}

HWND UpDown::Buddy() const {
    return Handle() ? reinterpret_cast<HWND>(::SendMessageW(Handle(), UDM_GETBUDDY, 0, 0)) : nullptr;
}

int UpDown::Position() const {
    return Handle() ? static_cast<int>(::SendMessageW(Handle(), UDM_GETPOS32, 0, 0)) : 0;
}

void UpDown::SetPosition(int value) {
    // Setting the current value again does not run OnChangingEx, which stops a handler that writes
    // the same position back from looping.
    if (!Handle() || value == Position()) return;
    bool allow = true;
    // UDM_SETPOS32 sends no UDN_DELTAPOS, so OnNotify would not hear of this change and the
    // callback is run here, with kNone because no arrow was pressed.
    if (OnChangingEx) OnChangingEx(allow, static_cast<std::int16_t>(value), kNone);
    if (allow) ::SendMessageW(Handle(), UDM_SETPOS32, 0, static_cast<LPARAM>(value));
}

bool UpDown::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.code != UDN_DELTAPOS) return false;
    auto& n = reinterpret_cast<NMUPDOWN&>(header);
    // The position the control proposes, not yet taken. With a range of 0 to 100, iPos 50 and
    // iDelta -1 give 49 and kDown; iPos 99 and iDelta 1 give 100 and kUp; iPos 100 and iDelta 1
    // give 101, which is outside, so kNone.
    const int newValue = n.iPos + n.iDelta;
    // At a limit the control still asks, with a value one step beyond it.
    const int direction = newValue < min_ || newValue > max_ ? kNone : n.iDelta > 0 ? kUp : kDown;
    bool allow = true;
    if (OnChangingEx) OnChangingEx(allow, static_cast<std::int16_t>(newValue), direction);
    result = allow ? FALSE : TRUE;  // non-zero refuses the change
    return true;
}

// ---------------------------------------------------------------- BitButton

void BitButton::Create(Form& form, const std::wstring& caption, const Bounds& designed,
                       const ImageList& pictures) {
    CreateWindowIn(form, L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON, 0, designed);
    // The window already exists here, so an empty list still leaves a working button with text
    // alone.
    if (pictures.Count() < 1) return;
    // One image per button state: normal, hot, pressed, disabled, default,
    // stylus-hot. Only the disabled state shows the greyed picture.
    const int disabled = pictures.Count() > 1 ? 1 : 0;
    // The button uses this list without copying it or taking ownership, so it is a member that
    // lives as long as the control. With a single picture the disabled state shows image 0 too.
    states_ = ImageList(pictures.Width(), pictures.Height());
    for (int index : {0, 0, 0, disabled, 0, 0}) states_.AddFrom(pictures, index);
    BUTTON_IMAGELIST list{};
    list.himl = states_.get();
    list.margin = RECT{form.Scale(4), 0, 0, 0};
    list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
}

bool BitButton::OnCommand(WORD code) {
    // Other codes return false, and the form hands them to the default procedure.
    if (code != BN_CLICKED) return false;
    if (OnClick) OnClick();
    return true;
}

// ---------------------------------------------------------------- CheckBox

void CheckBox::Create(Form& form, const std::wstring& caption, const Bounds& designed) {
    CreateWindowIn(form, L"BUTTON", caption, WS_TABSTOP | BS_AUTOCHECKBOX, 0, designed);
}

bool CheckBox::Checked() const {
    return Handle() && ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
    if (Handle()) ::SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::OnCommand(WORD code) {
    // BS_AUTOCHECKBOX has already flipped the mark when BN_CLICKED arrives, so Checked() inside
    // OnClick gives the new state.
    if (code != BN_CLICKED) return false;
    if (OnClick) OnClick();
    return true;
}

void BitButton::Click() {
    // BM_CLICK makes the button send BN_CLICKED to the form, which comes back through OnCommand,
    // so OnClick runs by the same path as for a real press.
    if (Enabled()) ::SendMessageW(Handle(), BM_CLICK, 0, 0);
}

// ---------------------------------------------------------------- Memo

void Memo::Create(Form& form, const std::string& utf8Text) {
    CreateWindowIn(form, L"EDIT", Widen(utf8Text),
                   WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE,
                   Bounds{});
    // Created with empty bounds, the edit gets its real size here.
    FillClient();
}

void Memo::Rescale() {
    // Replaces the base version, which would apply the empty designed bounds and shrink the edit
    // to nothing.
    FillClient();
}

void Memo::FillClient() {
    // Aligned to the client area, which the form has already scaled.
    if (!Owner() || !Handle()) return;
    RECT client{};
    ::GetClientRect(Owner()->Handle(), &client);
    ::SetWindowPos(Handle(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- StaticImage

void StaticImage::Create(Form& form, const Bounds& designed, UniqueIcon icon) {
    // Stored before the window exists, so the first drawing request already finds the icon.
    icon_ = std::move(icon);
    CreateWindowIn(form, L"STATIC", L"", SS_OWNERDRAW, 0, designed);
}

void StaticImage::Create(Form& form, const Bounds& designed, int designedSize, IconLoader load) {
    load_ = std::move(load);
    designedSize_ = designedSize;
    CreateWindowIn(form, L"STATIC", L"", SS_OWNERDRAW, 0, designed);
    icon_ = load_(form.Scale(designedSize_));
}

void StaticImage::Rescale() {
    Control::Rescale();
    if (!load_ || !Owner()) return;
    // The old one is kept when the new one cannot be made.
    if (UniqueIcon icon = load_(Owner()->Scale(designedSize_))) icon_ = std::move(icon);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

bool StaticImage::OnDrawItem(const DRAWITEMSTRUCT& item) {
    // SS_OWNERDRAW leaves the whole area to this method, which is why it fills the background
    // before drawing. False passes the request on to the default procedure.
    if (!Owner()) return false;
    ::FillRect(item.hDC, &item.rcItem, Owner()->BackgroundBrush());
    // Unscaled, at the top-left corner: the icon's own size.
    if (icon_)
        ::DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon_.get(), 0, 0, 0, nullptr, DI_NORMAL);
    return true;
}

}  // namespace vesper::win

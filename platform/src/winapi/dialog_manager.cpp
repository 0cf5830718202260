/*
 * Builds a dialog window from a parsed template, runs it modally and handles its keyboard.
 * DialogBoxParamA finds and parses the template; RunModalDialog disables the owner, has
 * CreateDialogWindow make the window and its controls, and takes messages until the dialog ends.
 * In that loop IsDialogMessageA sees a message first and may use it up as a dialog key; otherwise
 * it is dispatched, and DefDlgProcA offers the dialog's own messages to the program's procedure
 * before applying defaults. They share the DialogState hung on the window: EndDialog marks it
 * ended, the loop reads it, and WM_NCDESTROY frees it.
 */
#include "winapi/dialog_manager.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "resources/resource_bytes.h"
#include "win/resources.h"
#include "win/window.h"
#include "winapi/focus.h"
#include "winapi/font_record.h"
#include "winapi/message_queue.h"
#include "winapi/window_class.h"
#include "x11/x11_connection.h"
#include "x11/x11_window_properties.h"

namespace {

constexpr DWORD kMinimizeBox = 0x00020000;  // WS_MINIMIZEBOX
constexpr WORD kButtonClassOrdinal = 0x0080;

// A dialog that cannot be made is -1 to the caller, which the program does not look at: say why
// where a person will see it, rather than show nothing without a word.
void Complain(const char* why)
{
    std::fprintf(stderr, "%s: cannot make a dialog: %s\n", x11::kProgramName, why);
}

// Dialog units to pixels, rounded to the nearest pixel as the window API's MulDiv does.
int Scale(int units, int baseUnit, int divisor)
{
    // The product is taken in 64 bits so that it cannot overflow an int. Adding half the divisor
    // to the magnitude rounds halves away from zero on both sides: 7 units at base 6 over 4 is 42
    // / 4, giving (42 + 2) / 4 = 11, and -7 units give -11.
    const long long product = static_cast<long long>(units) * baseUnit;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

// A template gives a control's class as a name or as an ordinal. The button ordinal is the one
// translated here; another nonzero ordinal yields an empty name.
std::string ClassNameOf(const NameOrOrdinal& windowClass)
{
    if (windowClass.IsOrdinal(kButtonClassOrdinal))
        return WC_BUTTONA;
    return windowClass.ordinal ? std::string() : windowClass.name;
}

bool IsTabStop(const HWND__* control)
{
    return (control->style & WS_TABSTOP) != 0 && (control->style & WS_VISIBLE) != 0 && control->enabled;
}

bool IsInside(const HWND__* window, const HWND__* dialog)
{
    // Climbs from child to parent and stops at the first window that is not a child, so a separate
    // top-level window owned by the dialog does not count as inside it. The dialog itself does
    // count, and a null window gives false.
    for (const HWND__* w = window; w != nullptr; w = w->IsChild() ? w->parent : nullptr)
        if (w == dialog)
            return true;
    return false;
}

void FocusFirstTabStop(HWND__* dialog)
{
    if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
        SetFocus(first);
    else
        SetFocus(dialog);
}

// The frame the style asks for, said the way the window manager understands.
void DescribeFrame(HWND__* dialog, const DialogTemplate& t, int width, int height)
{
    x11::Connection& c = x11::Open();
    if ((t.style & DS_MODALFRAME) != 0)
        x11::SetFixedSize(dialog->xwindow, dialog->x, dialog->y, width, height);
    x11::SetWindowType(dialog->xwindow, c.atoms.netWmWindowTypeDialog);
    if ((t.style & WS_SYSMENU) != 0 || (t.style & WS_CAPTION) != 0)
        x11::SetDecorations(dialog->xwindow, (t.style & kMinimizeBox) != 0);
    std::vector<Atom> states;
    // An owned modal dialog is modal for its owner. An application window stays in the task
    // list even though it is a dialog: nothing asks the manager to skip it.
    if (dialog->owner != nullptr)
        states.push_back(c.atoms.netWmStateModal);
    x11::SetInitialStates(dialog->xwindow, states);
}

// Returns null when the window or a control cannot be made, and also when the procedure destroys
// the dialog during WM_INITDIALOG; that last case prints no complaint. The dialog comes back still
// hidden.
HWND CreateDialogWindow(const DialogTemplate& t, HWND owner, DLGPROC procedure, LPARAM param)
{
    HFONT font = nullptr;
    // Records whether the font was made for this dialog. The default font is borrowed and must not
    // be freed with the dialog.
    bool ownsFont = false;
    if ((t.style & DS_SETFONT) != 0 && t.font) {
        font = NewFont(t.font->typeface, t.font->pointSize, t.font->weight);
        ownsFont = font != nullptr;
    }
    if (font == nullptr)
        font = DefaultGuiFont();
    if (font == nullptr) {
        Complain("no font can be opened (is fonts-dejavu-core installed?)");
        return nullptr;
    }

    // Dialog units follow the font: a horizontal unit is a quarter of its base width and a
    // vertical unit an eighth of its base height. The font therefore has to be settled before
    // anything is measured.
    const int baseX = font->baseUnitX, baseY = font->baseUnitY;
    const int width = Scale(t.cx, baseX, 4), height = Scale(t.cy, baseY, 8);
    // WS_VISIBLE is held back so that the dialog does not appear half built; RunModalDialog shows
    // it once the controls exist and WM_INITDIALOG has run.
    HWND__* dialog =
        CreateWindowExA(t.exStyle, kDialogClassName, t.title.c_str(), t.style & ~WS_VISIBLE, Scale(t.x, baseX, 4),
                        Scale(t.y, baseY, 8), width, height, owner, nullptr, nullptr, nullptr);
    if (dialog == nullptr) {
        if (ownsFont)
            FreeFont(font);
        Complain("the window cannot be made");
        return nullptr;
    }
    // From here the window's state owns the font, and DefDlgProcA releases both on WM_NCDESTROY.
    // Before this point a failure has to free the font by hand, as above.
    auto* state = new DialogState;
    state->font = font;
    state->ownsFont = ownsFont;
    state->baseUnitX = baseX;
    state->baseUnitY = baseY;
    dialog->controlState = state;
    // DefDlgProcA reads the program's procedure from this slot. It is filled only after
    // CreateWindowExA returns, so messages sent during creation do not reach the procedure through
    // it.
    dialog->dialogWords[1] = reinterpret_cast<LONG_PTR>(procedure);
    DescribeFrame(dialog, t, width, height);

    for (const DialogItemTemplate& item : t.items) {
        const std::string className = ClassNameOf(item.windowClass);
        const std::string title = item.title.ordinal ? std::string() : item.title.name;
        HWND control = CreateWindowExA(item.exStyle, className.c_str(), title.c_str(), item.style | WS_CHILD,
                                       Scale(item.x, baseX, 4), Scale(item.y, baseY, 8), Scale(item.cx, baseX, 4),
                                       Scale(item.cy, baseY, 8), dialog,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), nullptr, nullptr);
        // One control that fails gives up the whole dialog. Destroying the dialog also disposes of
        // the state and font through WM_NCDESTROY.
        if (control == nullptr) {
            DestroyWindow(dialog);
            Complain(("a control of class \"" + className + "\" cannot be made").c_str());
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    HWND firstTabStop = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer to WM_INITDIALOG asks for the default focus; zero means the procedure has
    // placed the focus itself. Without a procedure the default applies.
    const INT_PTR focusDefault =
        procedure != nullptr ? procedure(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), param) : TRUE;
    // The procedure may have destroyed the dialog, so the pointer must be looked up again before
    // it is used.
    if (LiveWindow(dialog) == nullptr)
        return nullptr;
    if (focusDefault != 0)
        FocusFirstTabStop(dialog);
    return dialog;
}

}  // namespace

// The control state is an untyped slot, so the cast holds only for windows whose class procedure
// is DefDlgProcA. Other windows give null, and so does a dialog whose WM_NCDESTROY has cleared the
// slot.
DialogState* DialogStateOf(HWND__* dialog)
{
    if (dialog == nullptr || dialog->windowClass == nullptr || dialog->windowClass->procedure != DefDlgProcA)
        return nullptr;
    return static_cast<DialogState*>(dialog->controlState);
}

INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, HWND ownerHandle, DLGPROC procedure, LPARAM param,
                       const std::function<void(HWND)>& prepare)
{
    // The handle given may be a control, but it is the top-level window that gets disabled. Its
    // earlier state is remembered so that an owner already disabled, for example by another modal
    // run, is not enabled when this one ends.
    HWND__* owner = TopLevelOf(LiveWindow(ownerHandle));
    const bool ownerWasEnabled = owner != nullptr && owner->enabled;
    // The owner's focused control, for the owner to give the focus back to once the run is over:
    // the new dialog takes the focus before the owner hears that it is no longer active.
    if (DialogState* ownerState = DialogStateOf(owner)) {
        HWND__* focus = LiveWindow(GetFocus());
        if (focus != nullptr && focus != owner && IsInside(focus, owner))
            ownerState->savedFocus = focus;
    }
    // The owner takes no input while the dialog runs; it goes on painting.
    if (owner != nullptr)
        EnableWindow(owner, FALSE);

    HWND dialog = CreateDialogWindow(dialogTemplate, owner, procedure, param);
    if (dialog == nullptr) {
        if (ownerWasEnabled)
            EnableWindow(owner, TRUE);
        return -1;
    }
    if (prepare)
        prepare(dialog);
    if (LiveWindow(dialog) != nullptr)
        ShowWindow(dialog, SW_SHOW);

    // The run ends when EndDialog is called or the window goes away some other way.
    for (;;) {
        // The state is looked up afresh on each turn because the last message may have destroyed
        // the dialog. Testing before taking a message also lets an EndDialog called during
        // WM_INITDIALOG end the run at once.
        const DialogState* state = DialogStateOf(LiveWindow(dialog));
        if (state == nullptr || state->ended)
            break;
        MSG message;
        NextMessage(message, true);
        if (!IsDialogMessageA(dialog, &message))
            DispatchMessageA(&message);
    }
    // The result must be copied out before DestroyWindow, since WM_NCDESTROY deletes the state. If
    // the window went away without EndDialog, the result stays -1.
    INT_PTR result = -1;
    if (const DialogState* state = DialogStateOf(LiveWindow(dialog)); state != nullptr)
        result = state->result;

    // The owner comes back before the dialog goes, so that the focus has somewhere to return.
    if (ownerWasEnabled && LiveWindow(owner) != nullptr)
        EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    if (ownerWasEnabled && LiveWindow(owner) != nullptr) {
        GiveInputFocus(owner);
        SendMessageA(owner, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param)
{
    // Templates are found by integer id only; a null or string name returns -1 without a
    // complaint.
    if (templateName == nullptr || !IS_INTRESOURCE(templateName))
        return -1;
    const auto bytes =
        FindResourceBytes(instance, 5 /* RT_DIALOG */, static_cast<WORD>(reinterpret_cast<UINT_PTR>(templateName)));
    if (!bytes) {
        Complain("the program has no dialog template of that id");
        return -1;
    }
    const std::optional<DialogTemplate> parsed = ParseDialogTemplate(*bytes);
    if (!parsed) {
        Complain("the dialog template cannot be read");
        return -1;
    }
    return RunModalDialog(*parsed, owner, procedure, param);
}

// Only marks the dialog as ended. The window stays alive until the loop in RunModalDialog sees the
// mark after the current message, so a procedure can go on using its dialog after this call. A
// second call replaces the result.
BOOL EndDialog(HWND handle, INT_PTR result)
{
    DialogState* state = DialogStateOf(LiveWindow(handle));
    if (state == nullptr)
        return FALSE;
    state->ended = true;
    state->result = result;
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialogHandle, HWND controlHandle, BOOL previous)
{
    HWND__* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr)
        return nullptr;
    std::vector<HWND__*> stops;
    for (HWND__* child : dialog->children)
        if (IsTabStop(child))
            stops.push_back(child);
    if (stops.empty())
        return nullptr;
    HWND__* control = LiveWindow(controlHandle);
    // An index equal to the number of stops means the control was not found, as when it is null,
    // disabled, hidden or without WS_TABSTOP. The search then starts from the first stop, or the
    // last when going backwards.
    std::size_t at = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control)
            at = i;
    if (at == stops.size())
        return previous ? stops.back() : stops.front();
    // Wraps round at both ends. Adding the size before taking one away keeps the unsigned index
    // from going below zero: with three stops, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
    return previous ? stops[(at + stops.size() - 1) % stops.size()] : stops[(at + 1) % stops.size()];
}

BOOL MapDialogRect(HWND dialogHandle, RECT* rect)
{
    DialogState* state = DialogStateOf(LiveWindow(dialogHandle));
    if (state == nullptr || rect == nullptr)
        return FALSE;
    // With base units 6 by 13, a right edge of 50 becomes 300 / 4 = 75 and a bottom edge of 14
    // becomes 182 / 8, rounded to 23.
    rect->left = Scale(rect->left, state->baseUnitX, 4);
    rect->right = Scale(rect->right, state->baseUnitX, 4);
    rect->top = Scale(rect->top, state->baseUnitY, 8);
    rect->bottom = Scale(rect->bottom, state->baseUnitY, 8);
    return TRUE;
}

// TRUE means the message has been used up and the caller must not dispatch it. Messages for
// windows outside the dialog are left alone.
BOOL IsDialogMessageA(HWND dialogHandle, MSG* message)
{
    HWND__* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr || message == nullptr)
        return FALSE;
    HWND__* target = LiveWindow(message->hwnd);
    if (target == nullptr || !IsInside(target, dialog))
        return FALSE;
    // The releases of the keys handled below are swallowed too, so that a control does not get a
    // key's release without its press.
    if (message->message == WM_KEYUP)
        return message->wParam == VK_TAB || message->wParam == VK_RETURN || message->wParam == VK_ESCAPE ||
                       message->wParam == VK_F1
                   ? TRUE
                   : FALSE;
    if (message->message != WM_KEYDOWN)
        return FALSE;

    switch (message->wParam) {
    case VK_TAB: {
        HWND__* focus = LiveWindow(GetFocus());
        // Focus outside the dialog is passed as null, which makes Tab enter at the first stop and
        // Shift+Tab at the last. A negative GetKeyState means the key is down.
        HWND next = GetNextDlgTabItem(dialog, focus != nullptr && IsInside(focus, dialog) ? focus : nullptr,
                                      GetKeyState(static_cast<int>(VK_SHIFT)) < 0 ? TRUE : FALSE);
        if (next != nullptr)
            SetFocus(next);
        return TRUE;
    }
    case VK_RETURN: {
        const LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // The high word says whether the dialog named a default button; if it did not, Enter means
        // IDOK.
        const WORD id = HIWORD(static_cast<UINT_PTR>(defId)) == DC_HASDEFID ? LOWORD(static_cast<UINT_PTR>(defId))
                                                                            : static_cast<WORD>(IDOK);
        HWND control = GetDlgItem(dialog, id);
        // A disabled default button sends nothing, yet the key is still used up. When no control
        // has the id, the command goes out all the same with a null control.
        if (control == nullptr || IsWindowEnabled(control))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        return TRUE;
    }
    case VK_ESCAPE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
    case VK_F1: SendMessageA(dialog, WM_HELP, 0, 0); return TRUE;
    default: return FALSE;
    }
}

LRESULT DefDlgProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* dialog = LiveWindow(handle);
    if (dialog == nullptr)
        return 0;
    if (auto procedure = reinterpret_cast<DLGPROC>(dialog->dialogWords[1])) {
        // A nonzero return means the procedure handled the message, and the value to pass back is
        // the one it left in word 0. The window is looked up again because the procedure may have
        // destroyed it.
        if (procedure(handle, message, wParam, lParam) != 0)
            return LiveWindow(handle) != nullptr ? dialog->dialogWords[0] : 0;
        if (LiveWindow(handle) == nullptr)
            return 0;
    }
    DialogState* state = DialogStateOf(dialog);
    switch (message) {
    case WM_CLOSE:
        // The close box means Cancel.
        SendMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(handle, IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        // Asks the children in order which one is the default push button. The first to say so has
        // its id packed in the low word, with DC_HASDEFID in the high word; zero means there is
        // none.
        for (HWND__* child : dialog->children)
            if ((SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
                return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(child->id), DC_HASDEFID));
        return 0;
    case WM_ACTIVATE:
        if (state == nullptr)
            return 0;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND__* focus = LiveWindow(GetFocus());
            if (focus != nullptr && IsInside(focus, dialog))
                state->savedFocus = focus;
        } else {
            HWND__* focus = LiveWindow(GetFocus());
            // Focus on the dialog window itself counts as not placed, so it too moves to the saved
            // control, or to the first tab stop when that control is gone or no longer inside.
            if (focus == nullptr || !IsInside(focus, dialog) || focus == dialog) {
                HWND__* saved = LiveWindow(state->savedFocus);
                if (saved != nullptr && IsInside(saved, dialog))
                    SetFocus(saved);
                else
                    FocusFirstTabStop(dialog);
            }
        }
        return 0;
    case WM_NCDESTROY:
        if (state != nullptr) {
            if (state->ownsFont)
                FreeFont(state->font);
            delete state;
            // Clearing the slot makes DialogStateOf return null from now on, which the modal loop
            // takes as the end of the run.
            dialog->controlState = nullptr;
        }
        return 0;
    case WM_COMMAND: return 0;
    default: return DefWindowProcA(handle, message, wParam, lParam);
    }
}

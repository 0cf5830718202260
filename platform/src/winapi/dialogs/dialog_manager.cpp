#include "winapi/dialogs/dialog_manager.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "resources/resource_bytes.h"
#include "win/gdi.h"
#include "win/resources.h"
#include "win/window.h"
#include "winapi/dialogs/dialog_controls.h"
#include "winapi/dialogs/dialog_procedure.h"
#include "winapi/dialogs/queued_cancel.h"
#include "winapi/input/keyboard_focus.h"
#include "winapi/gdi/font_record.h"
#include "winapi/gdi/memory_ahead.h"
#include "winapi/messages/message_pump.h"
#include "winapi/messages/wait_stop.h"
#include "winapi/windows/window_class.h"
#include "winapi/windows/window_creation.h"
#include "x11/drawing/x11_colors.h"
#include "x11/connection/x11_connection.h"
#include "x11/display/x11_desktop_scale.h"
#include "x11/windows/x11_window_properties.h"

namespace {

constexpr DWORD kMinimizeBox = 0x00020000;  // WS_MINIMIZEBOX
constexpr WORD kButtonClassOrdinal = 0x0080;

bool g_dialogFailed = false;
bool g_memoryMadeAhead = false;

// A dialog that cannot be made is -1 to the caller, which the program does not look at: say why
// where a person will see it, rather than show nothing without a word, and remember it for the
// program's exit status.
void Complain(const char* why)
{
    std::fprintf(stderr, "%s: cannot make a dialog: %s\n", x11::kProgramName, why);
    g_dialogFailed = true;
}

// Dialog units to pixels, rounded to the nearest pixel as the window API's MulDiv does.
int Scale(int units, int baseUnit, int divisor)
{
    const long long product = static_cast<long long>(units) * baseUnit;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

std::string ClassNameOf(const NameOrOrdinal& windowClass)
{
    if (windowClass.IsOrdinal(kButtonClassOrdinal))
        return WC_BUTTONA;
    return windowClass.ordinal ? std::string() : windowClass.name;
}

// The frame the style asks for, said the way the window manager understands.
void DescribeFrame(WindowRecord* dialog, const DialogTemplate& t, int width, int height)
{
    x11::Connection& c = x11::Open();
    if ((t.style & DS_MODALFRAME) != 0)
        x11::SetFixedSize(dialog->xwindow, dialog->x, dialog->y, width, height);
    x11::SetWindowType(dialog->xwindow, c.atoms.netWmWindowTypeDialog);
    if ((t.style & WS_SYSMENU) != 0 || (t.style & WS_CAPTION) != 0)
        x11::SetDecorations(dialog->xwindow, (t.style & kMinimizeBox) != 0);
    std::vector<Atom> states;
    // An owned modal dialog is modal for its owner, and keeps out of the task list, where its
    // owner stands for both. An application window stays in the list even though it is a
    // dialog: nothing asks the manager to skip it.
    if (dialog->owner != nullptr) {
        states.push_back(c.atoms.netWmStateModal);
        states.push_back(c.atoms.netWmStateSkipTaskbar);
    }
    x11::SetInitialStates(dialog->xwindow, states);
    // With no window manager to frame it, an owned dialog would run into the owner behind it,
    // both being the colour of a dialog: it draws an edge of its own, a line as wide as the
    // desktop's scale makes a one-pixel line.
    if (dialog->owner != nullptr && !x11::WindowManagerRunning())
        x11::SetOwnBorder(dialog->xwindow, static_cast<unsigned>(x11::ScaleToDesktop(1)),
                          x11::PixelFromColor(GetSysColor(COLOR_3DDKSHADOW)));
}

ChosenFont FontOf(const DialogTemplate& t)
{
    ChosenFont chosen;
    if ((t.style & DS_SETFONT) != 0 && t.font) {
        chosen.own.reset(NewFont(t.font->typeface, t.font->pointSize, t.font->weight));
        chosen.handle = chosen.own.get();
    }
    if (chosen.handle == nullptr)
        chosen.handle = DefaultGuiFont();
    return chosen;
}

// The template's controls in the dialog, in template order, each given the dialog's font; false,
// with the dialog destroyed, when one cannot be made.
bool CreateControls(const DialogTemplate& t, HWND dialog, HFONT font, int baseX, int baseY)
{
    for (const DialogItemTemplate& item : t.items) {
        const std::string className = ClassNameOf(item.windowClass);
        const std::string title = item.title.ordinal ? std::string() : item.title.name;
        HWND control = CreateWindowExA(item.exStyle, className.c_str(), title.c_str(), item.style | WS_CHILD,
                                       Scale(item.x, baseX, 4), Scale(item.y, baseY, 8), Scale(item.cx, baseX, 4),
                                       Scale(item.cy, baseY, 8), dialog,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), nullptr, nullptr);
        if (control == nullptr) {
            DestroyWindow(dialog);
            Complain(("a control of class \"" + className + "\" cannot be made").c_str());
            return false;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}

HWND CreateDialogWindow(const DialogTemplate& t, HWND owner, DLGPROC procedure, LPARAM param)
{
    ChosenFont font = FontOf(t);
    if (font.handle == nullptr) {
        Complain("no font can be opened (is fonts-dejavu-core installed?)");
        return nullptr;
    }

    const FontRecord* fontRecord = LiveFont(font.handle);
    const int baseX = fontRecord->baseUnitX, baseY = fontRecord->baseUnitY;
    const int width = Scale(t.cx, baseX, 4), height = Scale(t.cy, baseY, 8);
    // The dialog's windows are made together and the server asked once whether it made them.
    WindowCreationBatch batch;
    const HWND dialogHandle =
        CreateWindowExA(t.exStyle, kDialogClassName, t.title.c_str(), t.style & ~WS_VISIBLE, Scale(t.x, baseX, 4),
                        Scale(t.y, baseY, 8), width, height, owner, nullptr, nullptr, nullptr);
    WindowRecord* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr) {
        Complain("the window cannot be made");
        return nullptr;
    }
    // The dialog's state owns the font from now on, and goes with the window.
    auto* state = new DialogState;
    state->font = std::move(font);
    state->baseUnitX = baseX;
    state->baseUnitY = baseY;
    dialog->controlState = state;
    dialog->dialogWords[1] = reinterpret_cast<LONG_PTR>(procedure);
    DescribeFrame(dialog, t, width, height);
    if (!CreateControls(t, dialogHandle, state->font.handle, baseX, baseY))
        return nullptr;
    if (batch.Refused()) {
        DestroyWindow(dialogHandle);
        Complain("the server refused its windows");
        return nullptr;
    }

    HWND firstTabStop = GetNextDlgTabItem(dialogHandle, nullptr, FALSE);
    const INT_PTR focusDefault =
        procedure != nullptr
            ? CallDialogProcedure(procedure, dialogHandle, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), param)
            : TRUE;
    dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr)
        return nullptr;
    if (focusDefault != 0)
        FocusFirstTabStop(dialog);
    return LiveWindow(dialogHandle) != nullptr ? dialogHandle : nullptr;
}

}  // namespace

INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, HWND ownerHandle, DLGPROC procedure, LPARAM param,
                       const std::function<void(HWND)>& prepare)
{
    WindowRecord* ownerRecord = TopLevelOf(LiveWindow(ownerHandle));
    const HWND owner = ownerRecord != nullptr ? ownerRecord->handle : nullptr;
    const bool ownerWasEnabled = ownerRecord != nullptr && ownerRecord->enabled;
    // The owner's focused control, for the owner to give the focus back to once the run is over:
    // the new dialog takes the focus before the owner hears that it is no longer active.
    if (DialogState* ownerState = DialogStateOf(ownerRecord)) {
        WindowRecord* focus = LiveWindow(GetFocus());
        if (focus != nullptr && focus != ownerRecord && IsInsideDialog(focus, ownerRecord))
            ownerState->savedFocus = focus->handle;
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

    // The run ends when EndDialog is called or the window goes away some other way. A handler
    // that waits for something outside the program (the desktop, asked for the screen) stops
    // waiting when the user cancels the dialog meanwhile, and the cancel then ends the run.
    const ModalEndWatch cancelWatch(CancelQueuedFor, dialog);
    for (;;) {
        const DialogState* state = DialogStateOf(LiveWindow(dialog));
        if (state == nullptr || state->ended)
            break;
        MSG message;
        // Until the memory that the first picture the size of the screen would otherwise wait for
        // is made, the loop looks for a moment with nothing to do and the dialog on the screen and
        // painted: the time to make it, once. After that it just waits.
        if (g_memoryMadeAhead || !NextMessage(message, false)) {
            const WindowRecord* shown = LiveWindow(dialog);
            if (!g_memoryMadeAhead && shown != nullptr && shown->viewable) {
                g_memoryMadeAhead = true;
                MakeMemoryAhead();
            }
            NextMessage(message, true);
        }
        if (!IsDialogMessageA(dialog, &message))
            DispatchMessageA(&message);
    }
    INT_PTR result = -1;
    if (const DialogState* state = DialogStateOf(LiveWindow(dialog)); state != nullptr)
        result = state->result;

    // The owner comes back before the dialog goes, so that the focus has somewhere to return.
    if (ownerWasEnabled && LiveWindow(owner) != nullptr)
        EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    if (ownerWasEnabled)
        HandBackFocus(owner);
    return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param)
{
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

bool ADialogCouldNotBeMade()
{
    return g_dialogFailed;
}

BOOL EndDialog(HWND handle, INT_PTR result)
{
    DialogState* state = DialogStateOf(LiveWindow(handle));
    if (state == nullptr)
        return FALSE;
    state->ended = true;
    state->result = result;
    return TRUE;
}

BOOL MapDialogRect(HWND dialogHandle, RECT* rect)
{
    DialogState* state = DialogStateOf(LiveWindow(dialogHandle));
    if (state == nullptr || rect == nullptr)
        return FALSE;
    rect->left = Scale(rect->left, state->baseUnitX, 4);
    rect->right = Scale(rect->right, state->baseUnitX, 4);
    rect->top = Scale(rect->top, state->baseUnitY, 8);
    rect->bottom = Scale(rect->bottom, state->baseUnitY, 8);
    return TRUE;
}

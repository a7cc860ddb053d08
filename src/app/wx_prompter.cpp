// Modal questions through the toolkit's message box and dialogs.
#include "app/wx_prompter.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/choicdlg.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

wxWindow* mainWindow() {
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString fromUtf8(const std::string& s) {
  return wxString::FromUTF8(s.data(), s.size());
}

// Rows a choice list shows at once; a longer list scrolls.
constexpr int CHOICE_ROWS = 9;
// The widest a dialog of text entry grows to, where the screen is wider.
constexpr int ENTRY_WIDTH = 600;

// The list of a choice dialog tall enough for all its rows up to
// CHOICE_ROWS, within the screen; the dialog sized to it.
void fitChoiceList(wxDialog& dialog, int count) {
  wxListBox* list = nullptr;
  for (wxWindow* child : dialog.GetChildren())
    if ((list = dynamic_cast<wxListBox*>(child))) break;
  if (!list) return;
  const int rows = std::clamp(count, 1, CHOICE_ROWS);
  // A row of the list: the text and the padding the theme gives it.
  const int rowHeight = list->GetCharHeight() + list->FromDIP(10);
  const wxRect screen = wxDisplay(&dialog).GetClientArea();
  int height = rows * rowHeight + list->FromDIP(4);
  const int room = screen.height - (dialog.GetSize().y - list->GetSize().y) - 40;
  height = std::max(rowHeight, std::min(height, room));
  list->SetMinSize(wxSize(list->GetMinSize().x, height));
  dialog.GetSizer()->SetSizeHints(&dialog);
  dialog.SetMaxSize(screen.GetSize());
  dialog.Fit();
  dialog.CentreOnParent();
}

// A text entry dialog no wider than ENTRY_WIDTH, nor the main window or the
// screen where they are narrower: its prompt wrapped to that.
wxString wrappedPrompt(const wxString& prompt) {
  wxWindow* window = mainWindow();
  int width = ENTRY_WIDTH;
  if (window) width = std::min(width, window->GetSize().x);
  width = std::min(width, wxGetDisplaySize().x);
  // The dialog's margins and frame.
  width -= 40;
  wxScreenDC dc;
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  wxString out, line;
  wxStringTokenizer words(prompt, " ", wxTOKEN_RET_EMPTY_ALL);
  while (words.HasMoreTokens()) {
    const wxString word = words.GetNextToken();
    const wxString trial = line.empty() ? word : line + " " + word;
    if (!line.empty() && dc.GetTextExtent(trial).x > width) {
      out += line + "\n";
      line = word;
    } else {
      line = trial;
    }
  }
  return out + line;
}

}  // namespace

prompts::Answer WxPrompter::message(const std::string& text, const std::string& title,
                                    prompts::Icon icon, prompts::Buttons buttons) {
  // A command that blocks shows the busy pointer; its questions do not.
  const wxBusyCursorSuspender normalPointer;
  long style = 0;
  switch (buttons) {
    case prompts::Buttons::Ok:
      style = wxOK;
      break;
    case prompts::Buttons::OkCancel:
      style = wxOK | wxCANCEL;
      break;
    case prompts::Buttons::SaveDiscardCancel:
    case prompts::Buttons::RestoreDiscardKeep:
      style = wxYES_NO | wxCANCEL;
      break;
    case prompts::Buttons::YesNo:
      // Enter (or a key pressed too soon) keeps what is there.
      style = wxYES_NO | wxNO_DEFAULT;
      break;
  }
  switch (icon) {
    case prompts::Icon::Information:
      style |= wxICON_INFORMATION;
      break;
    case prompts::Icon::Warning:
      style |= wxICON_WARNING;
      break;
    case prompts::Icon::Error:
      style |= wxICON_ERROR;
      break;
  }
  if (buttons == prompts::Buttons::SaveDiscardCancel ||
      buttons == prompts::Buttons::RestoreDiscardKeep) {
    const bool save = buttons == prompts::Buttons::SaveDiscardCancel;
    wxMessageDialog dialog(mainWindow(), fromUtf8(text), fromUtf8(title), style | wxCENTRE);
    if (save) {
      dialog.SetYesNoCancelLabels("&Save", "&Discard", "&Cancel");
    } else {
      dialog.SetYesNoCancelLabels("&Restore", "&Discard", "&Keep for Later");
    }
    switch (dialog.ShowModal()) {
      case wxID_YES:
        return save ? prompts::Answer::Save : prompts::Answer::Ok;
      case wxID_NO:
        return prompts::Answer::Discard;
      default:
        return prompts::Answer::Cancel;
    }
  }
  const int answer = wxMessageBox(fromUtf8(text), fromUtf8(title), style, mainWindow());
  return answer == wxOK || answer == wxYES ? prompts::Answer::Ok : prompts::Answer::Cancel;
}

prompts::FileChoice WxPrompter::chooseFiles(const prompts::FileRequest& request) {
  const wxBusyCursorSuspender normalPointer;
  long style = request.mode == prompts::FileMode::Open ? wxFD_OPEN : wxFD_SAVE;
  if (request.multiple && request.mode == prompts::FileMode::Open) style |= wxFD_MULTIPLE;
  wxFileDialog dialog(mainWindow(), fromUtf8(request.message), fromUtf8(request.folder),
                      fromUtf8(request.defaultName), fromUtf8(request.wildcard), style);
  prompts::FileChoice choice;
  if (dialog.ShowModal() != wxID_OK) return choice;
  wxArrayString paths;
  if (request.multiple) {
    dialog.GetPaths(paths);
  } else {
    paths.Add(dialog.GetPath());
  }
  for (const wxString& path : paths) choice.paths.push_back(path.utf8_string());
  choice.ok = !choice.paths.empty();
  choice.filter = dialog.GetFilterIndex();
  return choice;
}

prompts::TextAnswer WxPrompter::enterText(const std::string& prompt, const std::string& caption,
                                          const std::string& initial) {
  const wxBusyCursorSuspender normalPointer;
  wxTextEntryDialog dialog(mainWindow(), wrappedPrompt(fromUtf8(prompt)), fromUtf8(caption),
                           fromUtf8(initial), wxOK | wxCANCEL | wxCENTRE);
  prompts::TextAnswer answer;
  if (dialog.ShowModal() != wxID_OK) return answer;
  answer.ok = true;
  answer.text = dialog.GetValue().utf8_string();
  return answer;
}

prompts::ChoiceAnswer WxPrompter::chooseOne(const std::string& message, const std::string& caption,
                                            const std::vector<std::string>& choices, int initial) {
  const wxBusyCursorSuspender normalPointer;
  wxArrayString items;
  for (const std::string& c : choices) items.Add(fromUtf8(c));
  wxSingleChoiceDialog dialog(mainWindow(), fromUtf8(message), fromUtf8(caption), items);
  fitChoiceList(dialog, static_cast<int>(items.size()));
  if (!items.IsEmpty()) {
    dialog.SetSelection(initial >= 0 && initial < static_cast<int>(items.size()) ? initial : 0);
  }
  prompts::ChoiceAnswer answer;
  if (dialog.ShowModal() != wxID_OK) return answer;
  answer.ok = true;
  answer.index = dialog.GetSelection();
  return answer;
}

void useToolkitPrompter() {
  static WxPrompter prompter;
  prompts::setDefault(&prompter);
}

// Modal questions through the toolkit's message box and dialogs.
#include "app/wx_prompter.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace {

wxWindow* mainWindow() {
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString fromUtf8(const std::string& s) {
  return wxString::FromUTF8(s.data(), s.size());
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
  wxTextEntryDialog dialog(mainWindow(), fromUtf8(prompt), fromUtf8(caption), fromUtf8(initial),
                           wxOK | wxCANCEL | wxCENTRE);
  prompts::TextAnswer answer;
  if (dialog.ShowModal() != wxID_OK) return answer;
  answer.ok = true;
  answer.text = dialog.GetValue().utf8_string();
  return answer;
}

prompts::ChoiceAnswer WxPrompter::chooseOne(const std::string& message, const std::string& caption,
                                            const std::vector<std::string>& choices) {
  const wxBusyCursorSuspender normalPointer;
  wxArrayString items;
  for (const std::string& c : choices) items.Add(fromUtf8(c));
  wxSingleChoiceDialog dialog(mainWindow(), fromUtf8(message), fromUtf8(caption), items);
  if (!items.IsEmpty()) dialog.SetSelection(0);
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

// The toolkit's prompter: the question about unsaved edits is a message
// dialog whose buttons read Save, Discard and Cancel and answer accordingly.
#include "app/wx_prompter.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Answers every modal dialog with a given button, without showing it, and
// notes what the dialog was.
class AnsweringHook : public wxModalDialogHook {
 public:
  explicit AnsweringHook(int button) : button_(button) { Register(); }
  ~AnsweringHook() override { Unregister(); }

  wxString message, title, yes, no, cancel;
  long style = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
      const auto plain = [](wxString label) {
        label.Replace("&", "");
        label.Replace("_", "");
        return label;
      };
      message = box->GetMessage(), title = box->GetTitle();
      yes = plain(box->GetYesLabel()), no = plain(box->GetNoLabel());
      cancel = plain(box->GetCancelLabel());
      style = box->GetMessageDialogStyle();
    }
    return button_;
  }
  void Exit(wxDialog*) override {}

 private:
  int button_;
};

TEST(WxPrompter, SaveDiscardCancelQuestion) {
  WxPrompter prompter;
  const struct {
    int button;
    prompts::Answer answer;
  } cases[] = {{wxID_YES, prompts::Answer::Save},
               {wxID_NO, prompts::Answer::Discard},
               {wxID_CANCEL, prompts::Answer::Cancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    AnsweringHook hook(c.button);
    EXPECT_EQ(prompter.message("Save the new program?", "Exit", prompts::Icon::Warning,
                               prompts::Buttons::SaveDiscardCancel),
              c.answer);
    EXPECT_EQ(hook.message, "Save the new program?");
    EXPECT_EQ(hook.title, "Exit");
    EXPECT_EQ(hook.yes, "Save");
    EXPECT_EQ(hook.no, "Discard");
    EXPECT_EQ(hook.cancel, "Cancel");
    EXPECT_TRUE(hook.style & wxICON_WARNING);
  }
}

// The question before a file is written over: Yes and No, with No the
// default, so that Enter keeps the file.
TEST(WxPrompter, YesNoQuestionDefaultsToNo) {
  WxPrompter prompter;
  for (const auto& [button, answer] :
       {std::pair{wxID_YES, prompts::Answer::Ok}, std::pair{wxID_NO, prompts::Answer::Cancel}}) {
    SCOPED_TRACE(button);
    AnsweringHook hook(button);
    EXPECT_EQ(prompter.message("Replace the file a.frq?", "Save File", prompts::Icon::Warning,
                               prompts::Buttons::YesNo),
              answer);
    EXPECT_EQ(hook.message, "Replace the file a.frq?");
    EXPECT_TRUE(hook.style & wxYES_NO);
    EXPECT_TRUE(hook.style & wxNO_DEFAULT);
    EXPECT_FALSE(hook.style & wxCANCEL);
  }
}

// Shows the dialog and answers it once it has been laid out on the screen,
// noting the rows its list shows at once, its selection and its size.
class LookingHook : public wxModalDialogHook {
 public:
  LookingHook() { Register(); }
  ~LookingHook() override { Unregister(); }

  int rows = -1, selection = -1;
  wxSize size;

 protected:
  int Enter(wxDialog* dialog) override {
    look(dialog, 50);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  void look(wxDialog* dialog, int triesLeft) {
    dialog->CallAfter([this, dialog, triesLeft] {
      wxListBox* list = nullptr;
      for (wxWindow* child : dialog->GetChildren())
        if ((list = dynamic_cast<wxListBox*>(child))) break;
      const int shown = list ? list->GetCountPerPage() : 0;
      if (dialog->IsShownOnScreen() && (!list || shown > 0)) {
        rows = shown;
        selection = list ? list->GetSelection() : -1;
        size = dialog->GetSize();
        dialog->EndModal(wxID_CANCEL);
      } else if (triesLeft > 0) {
        wxMilliSleep(20);
        look(dialog, triesLeft - 1);
      } else {
        dialog->EndModal(wxID_CANCEL);
      }
    });
  }
};

// A choice dialog shows all its rows up to eight or so, a longer list
// scrolls, and the choice asked for is selected as it opens.
TEST(WxPrompter, ChoiceListShowsItsRows) {
  WxPrompter prompter;
  for (const int count : {1, 3, 8, 20}) {
    SCOPED_TRACE(count);
    std::vector<std::string> choices;
    for (int i = 0; i < count; ++i)
      choices.push_back("rfc2217://host-" + std::to_string(i) + ":2000");
    LookingHook hook;
    EXPECT_FALSE(prompter.chooseOne("Please select one.", "Select", choices, count - 1).ok);
    EXPECT_GE(hook.rows, std::min(count, 8));
    EXPECT_LE(hook.rows, std::max(count, 12));
    EXPECT_EQ(hook.selection, count - 1);
    EXPECT_LE(hook.size.y, wxGetDisplaySize().y);
  }
}

// A long prompt is wrapped: the entry dialog stays narrower than 640 pixels.
TEST(WxPrompter, TextEntryFitsItsPrompt) {
  WxPrompter prompter;
  LookingHook hook;
  EXPECT_FALSE(prompter
                   .enterText("Address of the generator's serial port server, for example "
                              "rfc2217://lab-pc:2000 (RFC 2217) or tcp://192.168.1.20:4001 (raw "
                              "TCP):",
                              "Network generator", "rfc2217://lab-pc:2000")
                   .ok);
  EXPECT_GT(hook.size.x, 0);
  EXPECT_LT(hook.size.x, 640);
}

}  // namespace

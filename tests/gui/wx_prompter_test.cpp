// The toolkit's prompter: the question about unsaved edits is a message
// dialog whose buttons read Save, Discard and Cancel and answer accordingly.
#include "app/wx_prompter.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <string>
#include <utility>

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

}  // namespace

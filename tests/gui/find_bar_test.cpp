// Find and replace in the program editor through its find bar: match case,
// whole word, wrapping, "Not found" in the bar (never a message box), and
// replace and replace all as one undo step, on CR LF and multibyte text.
#include "app/find_bar.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace {

struct FindBarTest : MainWindowTest {
  FindBar* bar() const { return frame->editorFindBar(); }
  // The query as a user sets it in the bar (no search while it is set).
  void query(const char* text, bool matchCase = false, bool wholeWord = false) {
    bar()->findField->ChangeValue(wxString::FromUTF8(text));
    bar()->matchCase->SetValue(matchCase);
    bar()->wholeWord->SetValue(wholeWord);
  }
  // The selection as text and positions.
  wxString selected() const { return frame->editor()->GetSelectedText(); }
  long selectionStart() const {
    long from = 0, to = 0;
    frame->editor()->GetSelection(&from, &to);
    return from;
  }
  std::string bytes() const { return frame->editor()->utf8Text(); }
  void pointAtTheEditor(wxUIActionSimulator& keys) {
    frame->Raise();
    keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(40, 20));
    frame->editor()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  }
};

// Matches in turn from the caret with F3 (and back with Shift+F3), under each
// rule; positions are those of the editor (bytes of UTF-8, CR LF kept).
TEST_F(FindBarTest, FindsUnderEachRuleAndWraps) {
  // "é" takes two bytes, "€" three.
  const std::string text =
      "dwell 4\r\n"                        // 0..8
      "freq 1000 # \xC3\xA9t\xC3\xA9\r\n"  // 9..
      "FREQ 2000 freqs\r\n"
      "Freq 3000 \xE2\x82\xAC\r\n";
  frame->editor()->SetValue(wxString::FromUTF8(text));
  const long line2 = 9, line3 = static_cast<long>(text.find("FREQ")),
             line4 = static_cast<long>(text.find("Freq"));
  const struct {
    const char* name;
    const char* query;
    bool matchCase, wholeWord;
    std::vector<long> starts;  // of the matches F3 reaches from the start, in turn
  } cases[] = {
      {"any case", "freq", false, false, {line2, line3, line3 + 10, line4, line2}},
      {"match case", "freq", true, false, {line2, line3 + 10, line2}},
      {"whole word", "freq", false, true, {line2, line3, line4, line2}},
      {"both", "FREQ", true, true, {line3, line3}},
      {"multibyte, any case", "\xC3\x89T\xC3\x89", false, false, {line2 + 12, line2 + 12}},
      {"multibyte, match case", "\xE2\x82\xAC", true, false, {line4 + 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->editor()->SetSelection(0, 0);
    query(c.query, c.matchCase, c.wholeWord);
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      sendCommand(frame, ID_FIND_NEXT);
      EXPECT_EQ(selectionStart(), c.starts[i]) << "match " << i;
      EXPECT_EQ(selected().length(), wxString::FromUTF8(c.query).length());
      // Back to the first match from the start: the bar says it went round.
      const bool wrapped = i > 0 && c.starts[i] <= c.starts[i - 1];
      EXPECT_EQ(bar()->message(), wrapped ? "Wrapped to the top" : "");
    }
  }
  // Shift+F3 from the first match goes round to the last.
  frame->editor()->SetSelection(0, 0);
  query("freq");
  sendCommand(frame, ID_FIND_NEXT);
  sendCommand(frame, ID_FIND_PREVIOUS);
  EXPECT_EQ(selectionStart(), line4);
  EXPECT_EQ(bar()->message(), "Wrapped to the end");
  sendCommand(frame, ID_FIND_PREVIOUS);
  EXPECT_EQ(selectionStart(), line3 + 10);
  EXPECT_EQ(bytes(), text);
  EXPECT_TRUE(prompter.asked.empty());
}

// Each note the bar gives is drawn whole beside the find field, in the
// window as it opens: never cut short to "Continued from th...".
TEST_F(FindBarTest, EveryNoteFitsBesideTheFindField) {
  auto* note = wxWindow::FindWindowByName("findMessage", bar());
  ASSERT_NE(note, nullptr);
  const auto expectWhole = [&] {
    SCOPED_TRACE(bar()->message().utf8_string());
    ASSERT_FALSE(bar()->message().empty());
    EXPECT_GE(note->GetSize().x, note->GetTextExtent(bar()->message()).x);
    // Within the bar, whose close button stays in it too.
    EXPECT_LE(note->GetRect().GetRight(), bar()->GetClientSize().x);
  };
  frame->editor()->SetValue("freq 100\nfreq 200\n");
  frame->editor()->SetSelection(0, 0);
  query("freq");
  sendCommand(frame, ID_FIND_NEXT);
  sendCommand(frame, ID_FIND_NEXT);
  sendCommand(frame, ID_FIND_NEXT);
  expectWhole();
  sendCommand(frame, ID_FIND_PREVIOUS);
  expectWhole();
  query("none");
  sendCommand(frame, ID_FIND_NEXT);
  expectWhole();
  sendCommand(frame, ID_REPLACE);
  query("freq");
  bar()->replaceField->ChangeValue("FREQ");
  bar()->replaceEverything();
  expectWhole();
  frame->editor()->SetEditable(false);
  bar()->replace();
  expectWhole();
  frame->editor()->SetEditable(true);
  frame->editor()->SetValue("");
}

// Nothing found: the bar says so, the selection stays, and no box appears.
TEST_F(FindBarTest, NotFoundIsToldInTheBar) {
  frame->editor()->SetValue("dwell 4\n1000\n");
  frame->editor()->SetSelection(2, 4);
  query("2000");
  sendCommand(frame, ID_FIND_NEXT);
  EXPECT_EQ(bar()->message(), "Not found");
  EXPECT_TRUE(bar()->IsShown());
  EXPECT_EQ(selectionStart(), 2);
  EXPECT_EQ(selected(), "el");
  query("DWELL", true);
  sendCommand(frame, ID_FIND_PREVIOUS);
  EXPECT_EQ(bar()->message(), "Not found");
  query("dwel", false, true);
  sendCommand(frame, ID_FIND_NEXT);
  EXPECT_EQ(bar()->message(), "Not found");
  EXPECT_TRUE(prompter.asked.empty());
}

// The way a user goes: Ctrl+F with a word selected fills the bar; typing
// finds as it goes; Enter and Shift+Enter go on; Esc closes the bar and
// gives the editor the keyboard back.
TEST_F(FindBarTest, KeysOfTheFindBar) {
  wxUIActionSimulator keys;
  pointAtTheEditor(keys);
  frame->editor()->SetValue("dwell 4\nfreq 100\nfreq 1000\nfreq 10\n");
  EXPECT_FALSE(bar()->IsShown());
  frame->editor()->SetSelection(0, 5);
  keys.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->HasFocus(); }));
  EXPECT_TRUE(bar()->IsShown());
  EXPECT_EQ(bar()->findField->GetValue(), "dwell");
  keys.Text("100");  // replaces the selected "dwell"
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->GetValue() == "100"; }));
  EXPECT_EQ(selectionStart(), 13);  // "freq 100"
  keys.Text("0");
  ASSERT_TRUE(WaitFor([&] { return selected() == "1000"; }));
  EXPECT_EQ(selectionStart(), 22);  // the match grew where it could
  keys.Char(WXK_BACK);
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->GetValue() == "100"; }));
  EXPECT_EQ(selectionStart(), 22);
  keys.Char(WXK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return selectionStart() == 13; }));  // round from the top
  keys.Char(WXK_RETURN, wxMOD_SHIFT);
  EXPECT_TRUE(WaitFor([&] { return selectionStart() == 22; }));
  keys.Char(WXK_F3);
  EXPECT_TRUE(WaitFor([&] { return selectionStart() == 13; }));
  keys.Char(WXK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return !bar()->IsShown() && frame->editor()->HasFocus(); }));
  EXPECT_EQ(frame->editor()->GetValue(), "dwell 4\nfreq 100\nfreq 1000\nfreq 10\n");
  // F3 with the bar closed finds the next with the same query, and shows the bar.
  keys.Char(WXK_F3);
  EXPECT_TRUE(WaitFor([&] { return selectionStart() == 22 && bar()->IsShown(); }));
  EXPECT_TRUE(prompter.asked.empty());
}

// Replace and Replace All on CR LF and multibyte text: the bytes after each,
// and one undo step (Ctrl+Z) that gives the bytes back exactly, and redo.
TEST_F(FindBarTest, ReplaceIsOneUndoStep) {
  wxUIActionSimulator keys;
  pointAtTheEditor(keys);
  const std::string text = "# \xC3\xA9t\xC3\xA9\r\nfreq 100 # 100 \xE2\x82\xAC\r\nfreq 1000\r\n";
  frame->editor()->SetValue(wxString::FromUTF8(text));
  keys.Char('h', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return bar()->replaceField->IsShownOnScreen(); }));
  query("\xE2\x82\xAC", false, false);
  bar()->replaceField->ChangeValue(wxString::FromUTF8("Hz\xC3\xA9"));
  // The first Replace finds the match, the next replaces it.
  frame->editor()->SetSelection(0, 0);
  bar()->replace();
  EXPECT_EQ(selected(), wxString::FromUTF8("\xE2\x82\xAC"));
  EXPECT_EQ(bytes(), text);
  bar()->replace();
  const std::string once = "# \xC3\xA9t\xC3\xA9\r\nfreq 100 # 100 Hz\xC3\xA9\r\nfreq 1000\r\n";
  EXPECT_EQ(bytes(), once);
  EXPECT_EQ(bar()->message(), "Not found");
  EXPECT_EQ(frame->GetTitle(), "*Vorn");
  keys.Char('z', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return bytes() == text; }));
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  keys.Char('y', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return bytes() == once; }));

  // Every "100" as a whole word, "é" whatever its case: one step each.
  query("100", false, true);
  bar()->replaceField->ChangeValue("2000");
  bar()->replaceEverything();
  const std::string all = "# \xC3\xA9t\xC3\xA9\r\nfreq 2000 # 2000 Hz\xC3\xA9\r\nfreq 1000\r\n";
  EXPECT_EQ(bytes(), all);
  EXPECT_EQ(bar()->message(), "2 replaced");
  query("\xC3\x89", false, false);
  bar()->replaceField->ChangeValue("e");
  bar()->replaceEverything();
  EXPECT_EQ(bytes(), "# ete\r\nfreq 2000 # 2000 Hze\r\nfreq 1000\r\n");
  EXPECT_EQ(bar()->message(), "3 replaced");
  keys.Char('z', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return bytes() == all; }));
  keys.Char('z', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return bytes() == once; }));
  // A replacement that holds its query is not replaced again.
  query("freq", true, false);
  bar()->replaceField->ChangeValue("freq freq");
  bar()->replaceEverything();
  EXPECT_EQ(bytes(), "# \xC3\xA9t\xC3\xA9\r\nfreq freq 100 # 100 Hz\xC3\xA9\r\nfreq freq 1000\r\n");
  EXPECT_TRUE(prompter.asked.empty());
  frame->editor()->DiscardEdits();
}

// While a monitored run has made the program read-only, finding works and
// replacing says why it does not.
TEST_F(FindBarTest, ReplaceRefusedWhileTheProgramRuns) {
  frame->editor()->SetValue("freq 100\n");
  frame->editor()->SetEditable(false);
  sendCommand(frame, ID_REPLACE);
  query("100");
  bar()->replaceField->ChangeValue("200");
  sendCommand(frame, ID_FIND_NEXT);
  EXPECT_EQ(selected(), "100");
  bar()->replace();
  EXPECT_EQ(bar()->message(), "Read-only: running");
  bar()->replaceEverything();
  EXPECT_EQ(bar()->message(), "Read-only: running");
  EXPECT_EQ(frame->editor()->GetValue(), "freq 100\n");
  frame->editor()->SetEditable(true);
  EXPECT_TRUE(prompter.asked.empty());
}

// Typed on past its match, the query finds nothing: the text it found before
// is no longer selected, so that Ctrl+H and Replace leave it alone.
TEST_F(FindBarTest, ReplaceAfterATypedQueryThatIsNotFoundChangesNothing) {
  wxUIActionSimulator keys;
  pointAtTheEditor(keys);
  const wxString text = "# program a\ndwell 4\n1000\n";
  frame->editor()->SetValue(text);
  frame->editor()->SetSelection(0, 0);
  keys.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->HasFocus(); }));
  keys.Text("program");
  ASSERT_TRUE(WaitFor([&] { return selected() == "program"; }));
  keys.Text(" b");
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->GetValue() == "program b"; }));
  EXPECT_EQ(bar()->message(), "Not found");
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(selectionStart(), 2);
  keys.Char('h', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return bar()->replaceField->IsShownOnScreen(); }));
  EXPECT_EQ(bar()->findField->GetValue(), "program b");
  bar()->replaceField->ChangeValue("x");
  bar()->replace();
  bar()->replace();
  EXPECT_EQ(frame->editor()->GetValue(), text);
  EXPECT_EQ(bar()->message(), "Not found");
  // Back to a query that is found, the search goes on from where it was.
  bar()->findField->SetFocus();
  bar()->findField->SetInsertionPointEnd();
  keys.Char(WXK_BACK);
  keys.Char(WXK_BACK);
  keys.Char(WXK_BACK);
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->GetValue() == "progra"; }));
  EXPECT_TRUE(WaitFor([&] { return selected() == "progra" && selectionStart() == 2; }));
  EXPECT_TRUE(prompter.asked.empty());
}

// The Edit menu's clipboard keys act on the text that has the focus: a
// field of the find bar, or the program.
TEST_F(FindBarTest, ClipboardKeysActWhereTheFocusIs) {
  wxUIActionSimulator keys;
  pointAtTheEditor(keys);
  const wxString text = "dwell 4\nfreq 1000\n";
  frame->editor()->SetValue(text);
  frame->editor()->SetSelection(13, 17);
  keys.Char('c', wxMOD_CONTROL);
  keys.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->HasFocus(); }));
  EXPECT_EQ(bar()->findField->GetValue(), "1000");
  keys.Text("x");
  ASSERT_TRUE(WaitFor([&] { return bar()->findField->GetValue() == "x"; }));
  keys.Char('a', wxMOD_CONTROL);
  keys.Char('v', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return bar()->findField->GetValue() == "1000"; }))
      << bar()->findField->GetValue();
  EXPECT_EQ(frame->editor()->GetValue(), text);
  keys.Char(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  keys.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return selected() == text; }));
  keys.Char('x', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->GetValue().empty(); }));
  keys.Char('v', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == text; }));
  EXPECT_TRUE(prompter.asked.empty());
  frame->editor()->DiscardEdits();
}

}  // namespace

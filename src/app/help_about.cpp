// Help (the HTML help book) and About of the main window.
#include <wx/filename.h>
#include <wx/html/helpctrl.h>

#include <string>

#include "app/my_frame.h"
#include "common/build_info.h"
#include "common/help_book.h"
#include "common/prompts.h"

bool MyFrame::openHelpBook() {
  if (helpBookLoaded) return true;
  // A book that is missing now is looked for again by the next Help.
  const std::string book = findHelpBook(helpPlaces);
  if (book.empty()) {
    prompts::inform(helpBookMissingText(helpPlaces), "Help", prompts::Icon::Error);
    return false;
  }
  // One viewer for the window: a second Help shows the same help window again
  // (brought to the front) instead of leaving another viewer behind.
  if (!helpController)
    helpController = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, nullptr);
  helpBookLoaded = helpController->AddBook(wxFileName(wxString::FromUTF8(book)), true);
  return helpBookLoaded;
}

void MyFrame::onHelp(wxCommandEvent&) {
  if (openHelpBook()) helpController->DisplayContents();
}

void MyFrame::onKeyboardShortcuts(wxCommandEvent&) {
  if (openHelpBook()) helpController->Display("shortcuts.html");
}

void MyFrame::onAbout(wxCommandEvent&) {
  prompts::inform(std::string("Vorn version ") + VORN_VERSION_TEXT +
                      "\nMade by the Vorn developers\n" + VORN_WEB_ADDRESS,
                  "About Vorn     ");
}

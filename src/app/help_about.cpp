// Help (the HTML help book) and About of the main window.
#include <wx/filename.h>
#include <wx/html/helpctrl.h>

#include <string>

#include "app/my_frame.h"
#include "common/app_paths.h"
#include "common/build_info.h"
#include "common/prompts.h"

void MyFrame::onHelp(wxCommandEvent&) {
  // One viewer for the window: a second Help shows the same help window again
  // (brought to the front) instead of leaving another viewer behind.
  if (!helpController)
    helpController = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, nullptr);
  if (!helpBookLoaded) {
    // Looked up from the current folder first, then beside the application.
    std::string book = findDataFile("help/vorn.hhp", appDir.utf8_string());
    if (book.empty()) book = "help/vorn.hhp";
    // A book that is missing now is looked for again by the next Help.
    helpBookLoaded = helpController->AddBook(wxFileName(wxString::FromUTF8(book)), true);
  }
  helpController->DisplayContents();
}

void MyFrame::onAbout(wxCommandEvent&) {
  prompts::inform(std::string("Vorn version ") + VORN_VERSION_TEXT +
                      "\nMade by the Vorn developers\n" + VORN_WEB_ADDRESS,
                  "About Vorn     ");
}

// Help (the HTML help book) and About of the main window.
#include <wx/filename.h>
#include <wx/html/helpctrl.h>

#include "app/app_paths.h"
#include "app/my_frame.h"
#include "app/prompts.h"

void MyFrame::onHelp(wxCommandEvent&) {
  // Looked up from the current folder first, then beside the application.
  std::string book = findDataFile("help/vorn.hhp", appDir.utf8_string());
  if (book.empty()) book = "help/vorn.hhp";
  // Each Help opens its own window; the controller lives as long as the program.
  auto* help = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr);
  help->AddBook(wxFileName(wxString::FromUTF8(book)), true);
  help->DisplayContents();
}

void MyFrame::onAbout(wxCommandEvent&) {
  prompts::inform("Vorn version 1.0.0\nMade by the Vorn developers\nhttps://vorn.example.org",
                  "About Vorn     ");
}

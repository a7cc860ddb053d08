// The program's entry point: the toolkit's application macro for MyApp.
#include "app/my_app.h"

wxIMPLEMENT_APP(MyApp);

// Tool widths of the tool bar, through GTK (the toolkit offers no setting).
#include "app/tool_bar_fit.h"

#include <gtk/gtk.h>
#include <wx/toolbar.h>

namespace {

// The bar's own name, so that the padding applies to it and no other bar
// (the help window has one).
const char* const BAR_NAME = "vorn-tool-bar";

void installPadding() {
  static bool installed = false;
  if (installed) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  // The theme pads each tool's text by some 35 pixels in all; 15 will do. And
  // the bar no higher than its text under its icon needs. The bar itself has
  // no padding: under a window manager the toolkit lays the window out once
  // at a width of 2 pixels before it is shown, and a padded bar then warns of
  // a negative width on every start.
  gtk_css_provider_load_from_data(provider,
                                  "#vorn-tool-bar { padding: 0; }\n"
                                  "#vorn-tool-bar button { padding: 1px 4px; }\n"
                                  "#vorn-tool-bar label { padding: 0 2px; margin: 0; }\n",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace

void fitToolsToTheirText(wxToolBar* bar) {
  GtkToolbar* toolbar = bar->GTKGetToolbar();
  if (!toolbar) return;
  installPadding();
  gtk_widget_set_name(GTK_WIDGET(toolbar), BAR_NAME);
  for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i)
    gtk_tool_item_set_homogeneous(gtk_toolbar_get_nth_item(toolbar, i), FALSE);
  bar->InvalidateBestSize();
}

// The tool bar at the window's first-start size: every tool shows, none is
// left behind the overflow arrow; tips name the tools' keys.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/toolbar.h>

#include "app/command_ids.h"
#include "gui_test.h"

namespace {

using ToolBarTest = MainWindowTest;

TEST_F(ToolBarTest, NoToolIsHiddenAtTheDefaultSize) {
  ASSERT_EQ(frame->GetSize(), wxSize(640, 600));
  wxToolBar* bar = frame->GetToolBar();
  GtkToolbar* toolbar = bar->GTKGetToolbar();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(toolbar)); }));
  WaitFor([] { return false; }, std::chrono::milliseconds(200));
  GtkAllocation barArea;
  gtk_widget_get_allocation(GTK_WIDGET(toolbar), &barArea);
  ASSERT_EQ(gtk_toolbar_get_n_items(toolbar), static_cast<int>(bar->GetToolsCount()));
  for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
    SCOPED_TRACE(bar->GetToolByPos(i)->GetLabel());
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, i));
    // The toolkit hides a tool that does not fit and offers it in the overflow menu.
    EXPECT_TRUE(gtk_widget_get_child_visible(item));
    EXPECT_TRUE(gtk_widget_get_mapped(item));
    GtkAllocation area;
    gtk_widget_get_allocation(item, &area);
    EXPECT_GE(area.x, barArea.x);
    EXPECT_LE(area.x + area.width, barArea.x + barArea.width);
    // Wide enough for its whole text.
    EXPECT_GE(area.width, bar->GetTextExtent(bar->GetToolByPos(i)->GetLabel()).x);
  }
}

TEST_F(ToolBarTest, TipsNameTheKeys) {
  const std::pair<int, const char*> keys[] = {{ID_RUN, "(F5)"},
                                              {ID_STOP, "(Alt-T)"},
                                              {ID_RUN_CONTROL4, "(F6)"},
                                              {ID_RUN_CONTROL6, "(F7)"},
                                              {ID_RUN_CONTROL7, "(F8)"}};
  for (const auto& [id, key] : keys) {
    const wxToolBarToolBase* tool = frame->GetToolBar()->FindById(id);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->GetShortHelp().EndsWith(key)) << tool->GetShortHelp();
  }
}

}  // namespace

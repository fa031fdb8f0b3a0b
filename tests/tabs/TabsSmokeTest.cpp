/*
 * Builds the real main window through the harness and checks that it starts with four tabs of the
 * expected types, in order, each with a view that can be built.
 */
#include "guisupport/MainWindowHarness.h"

#include "ui/TabViewController.h"
#include "tabs/DashboardViewController.h"
#include "tabs/DetailViewController.h"
#include "tabs/MoreToolViewController.h"
#include "tabs/OverviewViewController.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(TabsSmoke, TheWindowHoldsTheFourLayoutTabsInOrderAndTheirViewsLoad) {
    guitest::MainWindowHarness harness;
    // The checks below read tabs by fixed position, so a wrong count ends the test here.
    ASSERT_EQ(harness.tabChildren().size(), 4);
    EXPECT_NE(harness.tab<tabs::DashboardViewController>(0), nullptr);
    EXPECT_NE(harness.tab<tabs::OverviewViewController>(1), nullptr);
    EXPECT_NE(harness.tab<tabs::DetailViewController>(2), nullptr);
    EXPECT_NE(harness.tab<tabs::MoreToolViewController>(3), nullptr);
    for (ui::BaseViewController* tab : harness.tabChildren()) {
        ASSERT_NE(tab->view(), nullptr);
        EXPECT_TRUE(tab->isViewLoaded());
    }
    EXPECT_NE(harness.tab<tabs::DashboardViewController>(0)->view()->findChild<QPushButton*>("scanBTN"), nullptr);
}

}  // namespace

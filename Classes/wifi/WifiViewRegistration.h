#pragma once

// Fills the scene's table of Wi-Fi view creators (WifiViewFactory) with the views of this
// folder, and gives SiteEvaluationView the report preview's maker. Start-up calls it once,
// before the first scene runs; a kind whose view is not listed here is not built.
void registerWifiViews();

#pragma once
// Registers the windowing layer's component classes (the form, the controls, the grids and the
// file dialogs) so that stored form descriptions can name them. Calling it again does nothing.
// Descriptions with data sources and datasets need the dataset framework's registration as well
// (RegisterDataComponents).

void RegisterUiComponents();

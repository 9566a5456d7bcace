#pragma once
// Registers the dataset framework's component classes (the data source, the field classes and
// the memory dataset) so that stored form descriptions can name them. Calling it again does
// nothing.

void RegisterDataComponents();

/*
 * Process entry point: RunTool's return value becomes the exit status.
 */
#include "tools/zeda/Tool.h"

int main(int argc, char** argv) { return zedatool::RunTool(argc, argv); }

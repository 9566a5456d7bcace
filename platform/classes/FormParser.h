#pragma once
// Parses the text of a stored form description into its tree:
//
//   object Form1: TForm1
//     Caption = 'Demo'
//     Font.Height = -11
//     object Panel2: TPanel
//       OnClick = Panel2Click
//     end
//   end
//
// One root object and nothing after its `end`. Properties come before nested objects. Nesting of
// objects and collections is limited to kMaxFormDepth levels, and a description holds at most
// kMaxFormObjects objects (names are checked against their siblings', so a hostile text with
// millions of components would take quadratic time). Any error is an EParserError with the line
// and the object or property being read; nothing is returned.

#include <string_view>

#include "platform/classes/FormTree.h"

constexpr int kMaxFormDepth = 64;
constexpr int kMaxFormObjects = 10000;

FormObject ParseFormText(std::string_view text);

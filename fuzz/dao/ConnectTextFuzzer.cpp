// Feeds arbitrary text to the connect text parser, then opens a native database through the
// engine with it as the connect argument. Besides the sanitizers' findings it traps when the
// parse of the parse's own rendering differs (a pair gained, lost or changed), when a parsed name
// cannot be looked up again, when a locale gives a collating order outside 1 .. 0xFFFF, and when
// the engine answers with anything but an open database or a DAO error.

#include <string>

#include "PrivateWorkspace.h"
#include "dao/ConnectText.h"
#include "platform/rtl/Exceptions.h"

using daoapi::Call;

namespace {

std::string Rendered(const dao::ConnectText& connect) {
  std::string text = connect.type;
  for (const auto& [name, value] : connect.pairs) text += ";" + name + "=" + value;
  return text;
}

void CheckParser(const std::string& text) {
  const dao::ConnectText connect = dao::ParseConnectText(text);
  const dao::ConnectText again = dao::ParseConnectText(Rendered(connect));
  if (again.type != connect.type || again.pairs != connect.pairs) __builtin_trap();
  for (const auto& [name, value] : connect.pairs)
    if (!connect.Value(name)) __builtin_trap();
  const int order = dao::CollatingOrderFromLocale(text);
  if (order < 1 || order > 0xFFFF) __builtin_trap();
}

struct Engine : PrivateWorkspace {
  std::string database;

  Engine() : PrivateWorkspace("zeda_connect_fuzz") {
    database = folder + "/plain.mdb";
    Call(Call(workspace, "CreateDatabase", {database, ";LANGID=0x0409;CP=1252;COUNTRY=0"}), "Close");
  }
};

void CheckOpening(const std::string& text) {
  static Engine engine;
  try {
    Call(Call(engine.workspace, "OpenDatabase", {engine.database, false, true, text}), "Close");
  } catch (const EOleException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckParser(text);
  CheckOpening(text);
  return 0;
}

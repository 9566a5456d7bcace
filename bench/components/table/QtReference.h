#pragma once
// Qt's SQLite driver on a benchmark's file, read-only, as the reference of the Qt side. The
// database component has brought up the application object already; a Qt program without one
// gets a core application here.

#include <QCoreApplication>
#include <QSqlDatabase>

#include <memory>
#include <string>

inline QSqlDatabase OpenQtBenchDatabase(const std::string& path) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QCoreApplication> app(QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv));
  if (!QSqlDatabase::contains("bench")) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(QString::fromStdString(path));
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    db.open();
  }
  return QSqlDatabase::database("bench");
}

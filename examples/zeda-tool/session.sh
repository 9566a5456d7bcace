#!/bin/sh
# A session with the zeda tool: a new database, a table filled with Jet SQL, its schema, its rows
# in two formats, a parameter query, the sample picture database and its pictures as files, and an
# error with its exit code. Runs in FOLDER (which must be empty), with zeda on the PATH.
#
#   session.sh FOLDER
set -eu
cd "$1"

zeda create shop.mdb
zeda sql shop.mdb "CREATE TABLE Products (ID COUNTER PRIMARY KEY, Name TEXT(40) NOT NULL, Price CURRENCY)"
zeda sql shop.mdb "INSERT INTO Products (Name, Price) VALUES ('Tea', 4.5)"
zeda sql shop.mdb "INSERT INTO Products (Name, Price) VALUES ('Coffee, ground', 12.25)"
zeda tables shop.mdb
zeda schema shop.mdb Products
zeda export shop.mdb Products
zeda export shop.mdb Products --format csv
zeda sql shop.mdb "PARAMETERS Most CURRENCY; SELECT Name FROM Products WHERE Price <= Most" --param Most=5 --format json

zeda sample image .
zeda pictures image.mdb Table1 Image pictures --key ID

# A table that is not there: DAO's error on stderr, exit code 1.
status=0
zeda export shop.mdb Prices 2>error.txt || status=$?
echo "exit code $status: $(cat error.txt)"

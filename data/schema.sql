-- Table layout of zavix.db. The program reads every table by column position in this order and
-- never creates or alters tables; filter-only columns ("flag", "page") stand after the read ones.
CREATE TABLE "chipsTable" ("cid" INTEGER, "kind" INTEGER, "name" TEXT, "function" TEXT, "band" TEXT, "modulation" TEXT, "dataRate" TEXT, "package" TEXT, "flags" INTEGER, "docGroup" TEXT, "c10" INTEGER, "remark" TEXT, "flag" INTEGER);
CREATE TABLE "groupTable" ("cid" INTEGER, "gid" INTEGER, "type" INTEGER, "title" TEXT, "tabText" TEXT, "c5" TEXT, "flag" INTEGER, "page" INTEGER);
CREATE TABLE "itemsTable" ("cid" INTEGER, "gid" INTEGER, "eid" INTEGER, "oid" INTEGER, "row" INTEGER, "column" INTEGER, "enable" INTEGER, "name" TEXT, "min" TEXT, "max" TEXT, "value" TEXT, "unit" TEXT, "remark" TEXT, "flag" INTEGER);
CREATE TABLE "optionTable" ("oid" INTEGER, "value" INTEGER, "text" TEXT, "pattern" TEXT);
CREATE TABLE "tabLinkTable" ("cid" INTEGER, "c1" INTEGER, "eid" INTEGER, "index" INTEGER, "gid" INTEGER, "remark" TEXT);
CREATE TABLE "itemsLinkTable" ("cid" INTEGER, "c1" INTEGER, "activeEid" INTEGER, "index" INTEGER, "eid" INTEGER, "oid" INTEGER, "enable" INTEGER, "name" TEXT, "min" TEXT, "max" TEXT, "value" TEXT, "unit" TEXT, "remark" TEXT);
CREATE TABLE "registerTable" ("cid" INTEGER, "rid" INTEGER, "addr" INTEGER, "value" INTEGER, "remark" TEXT);
CREATE TABLE "paramTable" ("cid" INTEGER, "groups" INTEGER, "key" INTEGER, "addr" INTEGER, "value" INTEGER, "remark" TEXT);
CREATE TABLE "testTable" ("cid" INTEGER, "eid" INTEGER, "enable" INTEGER, "data" INTEGER, "dataString" TEXT, "remark" TEXT);
CREATE TABLE "configTable" ("type" TEXT, "name" TEXT, "c1" TEXT, "c2" TEXT, "c3" TEXT, "c4" TEXT, "c5" TEXT, "remark" TEXT);
CREATE TABLE "mapTable" ("key" TEXT, "value" TEXT, "groups" TEXT);
CREATE TABLE "listTable" ("cid" INTEGER, "name" TEXT, "eid" INTEGER, "value" TEXT);

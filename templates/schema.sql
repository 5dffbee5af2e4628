-- Schema of a Quillmark data file at version 7, with the seeded priorities and categories.
-- Dates are REAL OLE dates (days since 1899-12-30), money REAL with four decimals, yes/no 0 or 1.
BEGIN;

CREATE TABLE dbQmProjects (
  iCode INTEGER PRIMARY KEY,
  sProjectName TEXT,
  sDescription TEXT,
  bHide INTEGER NOT NULL DEFAULT 0,
  dtWorkTime REAL,
  iCodeA INTEGER,
  iLastSelTask INTEGER,
  iLastTask INTEGER,
  bPayable INTEGER NOT NULL DEFAULT 0,
  bTrack INTEGER NOT NULL DEFAULT 0,
  bPaidup INTEGER NOT NULL DEFAULT 0,
  iLinkToInvoice INTEGER,
  iLinkToCustomerCode INTEGER,
  iProgress INTEGER
);

CREATE TABLE dbQmTasks (
  iCode INTEGER PRIMARY KEY,
  iLinkToProjectCode INTEGER,
  iParentTaskCode INTEGER,
  sTaskName TEXT,
  bHide INTEGER NOT NULL DEFAULT 0,
  sDescription TEXT,
  bTrackOnly INTEGER NOT NULL DEFAULT 0,
  dtWorkTime REAL,
  bPayable INTEGER NOT NULL DEFAULT 0,
  iLastSelectedPeriod INTEGER,
  bPaidup INTEGER NOT NULL DEFAULT 0,
  iProgress INTEGER,
  iLinkToPriorityCode INTEGER,
  iCategory INTEGER
);

CREATE TABLE dbQmPeriods (
  iCode INTEGER PRIMARY KEY,
  iLinkToProjectCode INTEGER,
  iLinkToTaskCode INTEGER,
  dtBeginTime REAL,
  dtEndTime REAL,
  bTrack INTEGER NOT NULL DEFAULT 0,
  bPayable INTEGER DEFAULT 0,
  bPaidup INTEGER DEFAULT 0,
  fBilling REAL,
  sDescription TEXT,
  iCategory INTEGER
);

CREATE TABLE dbQmCustomers (
  iCode INTEGER PRIMARY KEY,
  sCustomerName TEXT, sTradeName TEXT, sAddress1 TEXT, sAddress2 TEXT, sCity TEXT, sState TEXT,
  sZIP TEXT, sTel1 TEXT, sTel2 TEXT, sFax1 TEXT, sFax2 TEXT, sWebsite TEXT, sEmail TEXT,
  sComment TEXT
);

CREATE TABLE dbQmCompany (
  iCode INTEGER PRIMARY KEY,
  sCompanyName TEXT, sTradeName TEXT, sAddress1 TEXT, sAddress2 TEXT, sCity TEXT, sState TEXT,
  sZIP TEXT, sTel1 TEXT, sTel2 TEXT, sFax1 TEXT, sFax2 TEXT, sWebsite TEXT, sEmail TEXT,
  sFederalTax TEXT, sStateTax TEXT, sLocalTax TEXT,
  iProjectID INTEGER,
  iTaskID INTEGER
);

CREATE TABLE dbQmPriorities (iCode INTEGER PRIMARY KEY, sPriorityName TEXT);
CREATE TABLE dbQmCategory (iCode INTEGER PRIMARY KEY, iColor INTEGER, sColor TEXT);

CREATE TABLE dbQmserial1 (
  sTableName TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  sDescription TEXT, sPrefix TEXT, sSuffix TEXT,
  iAutoNumber INTEGER
);
CREATE TABLE dbQmserial2 (
  sTableName TEXT COLLATE NOCASE NOT NULL,
  iAutoNumber INTEGER NOT NULL,
  sDescription TEXT, sPrefix TEXT, sSuffix TEXT,
  PRIMARY KEY (sTableName, iAutoNumber)
);

CREATE TABLE dbVer (iVersion INTEGER);

-- The lists, totals and Start/Stop stay fast at a million periods through these. The task index
-- carries the times too, so the work-time totals are summed from the index alone; the project
-- index names a project's tasks without reading the periods. The span index finds the periods
-- around a time: by length class, each class within a window of start times.
CREATE INDEX ixTasksProject ON dbQmTasks (iLinkToProjectCode);
CREATE INDEX ixPeriodsTask ON dbQmPeriods (iLinkToTaskCode, iLinkToProjectCode, dtEndTime, dtBeginTime);
CREATE INDEX ixPeriodsProjectTask ON dbQmPeriods (iLinkToProjectCode, iLinkToTaskCode);
CREATE INDEX ixPeriodsSpan ON dbQmPeriods ((CASE WHEN dtEndTime - dtBeginTime > 64 THEN 3 WHEN dtEndTime - dtBeginTime > 2 THEN 2 WHEN dtEndTime - dtBeginTime > 0.125 THEN 1 ELSE 0 END), dtBeginTime);
CREATE INDEX ixPeriodsOpen ON dbQmPeriods (iCode) WHERE dtEndTime IS NULL;

INSERT INTO dbVer (iVersion) VALUES (7);

INSERT INTO dbQmPriorities (iCode, sPriorityName) VALUES
  (1, 'High'), (2, 'Normal'), (3, 'Low'), (4, 'Medium'), (5, 'Waiting for others');
INSERT INTO dbQmCategory (iCode, iColor, sColor) VALUES
  (1, 14146260, 'Important and Urgent'),
  (2, 13954790, 'Important and Not Urgent'),
  (3, 15064801, 'Not Important and Urgent'),
  (4, 15135991, 'Not Important and Not Urgent');

-- Priorities and categories share the "Category" counter, so it starts past both seeds.
INSERT INTO dbQmserial1 (sTableName, sDescription, iAutoNumber) VALUES
  ('Project', 'Project Table', 1),
  ('Task', 'Task Table', 1),
  ('Period', 'Period Table', 1),
  ('Customer', 'Customer Table', 1),
  ('Category', 'Category Table', 6);

COMMIT;

-- Sample data for qmz.qmv, applied on top of schema.sql: a small design studio with three customers,
-- three projects, seven tasks and three weeks of recorded periods.
BEGIN;

INSERT INTO dbQmCompany (iCode, sCompanyName, sTradeName, sAddress1, sAddress2, sCity, sState, sZIP,
                         sTel1, sTel2, sFax1, sFax2, sWebsite, sEmail, sFederalTax, sStateTax,
                         sLocalTax, iProjectID, iTaskID)
VALUES (0, 'Brightwater Design Studio', 'Brightwater', '14 Harbour Lane', 'Suite 3', 'Portsmouth',
        'NH', '03801', '603-555-0142', '', '603-555-0143', '', 'www.brightwater.example',
        'office@brightwater.example', '12-3456789', '', '', 1, 1);

INSERT INTO dbQmCustomers (iCode, sCustomerName, sTradeName, sAddress1, sAddress2, sCity, sState, sZIP,
                           sTel1, sTel2, sFax1, sFax2, sWebsite, sEmail, sComment)
VALUES
  (1, 'Harbor Light Bakery', 'Harbor Light', '2 Market Square', '', 'Portsmouth', 'NH', '03801',
   '603-555-0170', '', '', '', 'www.harborlight.example', 'orders@harborlight.example',
   'Prefers invoices at the end of the month.'),
  (2, 'Northfield Cycling Club', '', '88 River Road', '', 'Dover', 'NH', '03820',
   '603-555-0191', '', '', '', '', 'board@northfieldcc.example', ' '),
  (3, 'Granite Ridge Dental', 'Granite Ridge', '401 Elm Street', 'Floor 2', 'Exeter', 'NH', '03833',
   '603-555-0125', '603-555-0126', '603-555-0127', '', 'www.graniteridge.example',
   'info@graniteridge.example', 'Contact: office manager.');

INSERT INTO dbQmProjects (iCode, sProjectName, sDescription, bHide, dtWorkTime, iCodeA, bPayable, bTrack,
                          bPaidup, iLinkToCustomerCode, iProgress)
VALUES
  (1, 'Bakery Website', 'New website with online ordering.', 0, 0, 1, 1, 1, 0, 1, 40),
  (2, 'Club Newsletter', 'Monthly newsletter layout.', 0, 0, 4, 1, 1, 0, 2, 70),
  (3, 'Dental Brand Refresh', 'Logo, signage and stationery.', 0, 0, 6, 1, 1, 0, 3, 15);

INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, sDescription, bTrackOnly, dtWorkTime,
                       bPayable, bPaidup, iProgress, iLinkToPriorityCode, iCategory)
VALUES
  (1, 1, 'Page Layouts', 0, 'Home, menu and contact pages.', 0, 0, 1, 0, 60, 1, 1),
  (2, 1, 'Order Form', 0, 'Online ordering form and checks.', 0, 0, 1, 0, 30, 2, 2),
  (3, 1, 'Client Meetings', 0, ' ', 0, 0, 0, 0, 50, 4, 3),
  (4, 2, 'Issue Layout', 0, 'Layout of the monthly issue.', 0, 0, 1, 0, 80, 2, 2),
  (5, 2, 'Photo Editing', 0, ' ', 0, 0, 1, 0, 60, 3, 4),
  (6, 3, 'Logo Sketches', 0, 'Three logo directions.', 0, 0, 1, 0, 25, 1, 1),
  (7, 3, 'Signage Drafts', 0, ' ', 0, 0, 1, 0, 5, 5, 2);

-- Weekdays of three weeks from Monday 2026-11-02; each task gets a slot on some days.
-- OLE date = julianday - julianday('1899-12-30').
WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n < 20),
workday(n, d) AS (
  SELECT n, julianday('2026-11-02') + n - julianday('1899-12-30') FROM day
  WHERE CAST(strftime('%w', julianday('2026-11-02') + n) AS INTEGER) BETWEEN 1 AND 5),
slot(task, project, startHour, hours, every, rate, payable, category, note) AS (VALUES
  (1, 1, 9.0, 2.5, 1, 65.0, 1, 1, 'Layout work'),
  (2, 1, 13.0, 1.75, 2, 65.0, 1, 2, 'Form fields and checks'),
  (3, 1, 16.5, 0.5, 5, 0.0, 0, 3, 'Weekly call'),
  (4, 2, 11.75, 1.25, 1, 45.0, 1, 2, ' '),
  (5, 2, 15.0, 1.0, 3, 45.0, 1, 4, 'Photo selection'),
  (6, 3, 8.0, 0.75, 2, 80.0, 1, 1, 'Sketching'),
  (7, 3, 14.5, 0.5, 4, 80.0, 1, 2, ' '))
INSERT INTO dbQmPeriods (iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, bTrack, bPayable,
                         bPaidup, fBilling, sDescription, iCategory)
SELECT project, task, d + startHour / 24.0, d + (startHour + hours) / 24.0, 1, payable,
       CASE WHEN n < 5 THEN 1 ELSE 0 END, rate, note, category
FROM workday JOIN slot ON n % every = 0
ORDER BY d, startHour;

UPDATE dbQmTasks SET dtWorkTime = coalesce((SELECT sum(abs(dtEndTime - dtBeginTime)) FROM dbQmPeriods
  WHERE iLinkToTaskCode = dbQmTasks.iCode AND dtEndTime IS NOT NULL), 0);
UPDATE dbQmProjects SET dtWorkTime = coalesce((SELECT sum(abs(dtEndTime - dtBeginTime)) FROM dbQmPeriods
  WHERE iLinkToProjectCode = dbQmProjects.iCode AND dtEndTime IS NOT NULL), 0);
UPDATE dbQmTasks SET iLastSelectedPeriod = (SELECT max(iCode) FROM dbQmPeriods
  WHERE iLinkToTaskCode = dbQmTasks.iCode);

UPDATE dbQmserial1 SET iAutoNumber = 4 WHERE sTableName = 'Project';
UPDATE dbQmserial1 SET iAutoNumber = 8 WHERE sTableName = 'Task';
UPDATE dbQmserial1 SET iAutoNumber = 4 WHERE sTableName = 'Customer';
UPDATE dbQmserial1 SET iAutoNumber = (SELECT max(iCode) + 1 FROM dbQmPeriods) WHERE sTableName = 'Period';

COMMIT;

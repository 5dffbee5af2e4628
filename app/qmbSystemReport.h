#pragma once

// Help > System Report: after the user agrees, writes a developer report (the bug-report file on
// the desktop, mail subject "Developer Report for Quillmark <version>") the way an unexpected
// error would, and tells the user where it is. The reporter's own file and subject are restored
// afterwards, so later errors are reported in the ordinary way. True when a report was written.
bool SystemReport();

#pragma once

// For test copies of the programs: every system message box (QMessageBox) that is open is written
// to standard output as "box TITLE: TEXT" and answered as a user who goes on would, with its "Yes"
// when it asks, else with "OK".
void AnswerOpenSystemBoxes();

// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

// What the program sets on its application before the window exists: the window's font, so
// that no control is first laid out in another one, and Qt's own words in Chinese.
void setUpApplication(QApplication &app);

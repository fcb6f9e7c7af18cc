#pragma once
// Nest sections, as nest files (.nst) and experiment files hold them.

class TTextReader;
class TTextWriter;

// Reads the nest section from the current position: the nest's size, the rectangle of nestCodes
// and the four source lists. A file without a "nest" record, a size outside 1..100 or too few
// codes is refused with an EInOutError and leaves the nest in force as it was. The file is left
// just after the grid block's closing "}".
void fileInNest(TTextReader& file);
// fileInNest from the beginning of the file.
void reloadNest(TTextReader& file);
// Fills the four source lists again from the codes of the nest's rectangle, in reading order.
void collectSources();
// Writes the nest section (with the nest file's comment header when `withHeader`), after stamping
// the source lists into nestCodes.
void fileOutNest(TTextWriter& file, bool withHeader);

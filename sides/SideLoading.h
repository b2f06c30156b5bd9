// Opening the two sides of a comparison: two text files load at the same
// time, each on a thread of its own, while the calling thread reports their
// progress to the one monitor and passes its cancel on to both.
#pragma once

class CompareSide;
class ProgressMonitor;
class Settings;

// Opens left, then right, as CompareSide::open does (with the captions
// "Reading left side" and "Reading right side" when a monitor is given).
// When both name text files and the system's own platform is in use, the
// two loads run at once: the monitor then sees the left load's progress
// under the first caption and the right load's under the second, and a
// cancel stops both. Otherwise the right side is opened only after the left
// one opened. Returns 0 when both opened, 1 when the left side failed (the
// right side may be open), 2 when the right side failed; a cancel counts as
// a failure of the side it stopped (the left one first). Memory that runs
// out during a load throws std::bad_alloc here, in the calling thread, once
// both loads have ended, as a load on this thread would have.
// When both sides are open and one is an archive shown from its top
// whose every member lies in one folder while the other is a folder without
// a subfolder of that name, the archive side is opened again on that folder
// (archiveFolder, pairsTopFolder), so that `zip -r A.zip A` against A pairs
// file by file. Returns 0 (paired or nothing to do), or 1 or 2 when the side
// opened again failed. openSides does this itself.
[[nodiscard]] int pairTopFolder(CompareSide& left, CompareSide& right, const Settings& settings,
                                ProgressMonitor* monitor);

[[nodiscard]] int openSides(CompareSide& left, CompareSide& right, const Settings& settings,
                            ProgressMonitor* monitor);

// The file name of a site-evaluation report, made from what the user typed (the account
// name) and what came over the air (the SSID); neither may steer where the file goes. No
// state; any thread.
#pragma once

#include <ctime>
#include <string>

// One part of the name made plain: "/", "\", NUL and the other control bytes become "_",
// as does every byte of a sequence that is not valid UTF-8 (overlong forms and surrogates
// included); a leading "." becomes "_". Cut on a character boundary to at most maxBytes.
std::string safeReportNamePart(const std::string& part, std::size_t maxBytes);

// "%d%.2d%.2d_%.2d%.2d%.2d": year, month 1 to 12, day, hour 0 to 23, minute, second.
std::string reportTimeStamp(const std::tm& local);
// "%d/%d/%d %d:%.2d:%.2d %s": month, day, year, hour on the 12-hour clock (12 for 0),
// minute, second, "AM" before noon, "PM" from noon on. Year first, as Japanese writes it:
// "%d/%.2d/%.2d %d:%.2d:%.2d", year, month, day, hour 0 to 23, minute, second.
std::string reportDateText(const std::tm& local, bool yearFirst = false);

// account (emptyAccount when empty: the user's language's word for it) "_" SSID ("[HIDDEN]"
// when empty) band part "_" time stamp ".pdf"; the band part is "_5GHz" for band 1, else
// "_2p4GHz". The parts are made safe and the account part cut so that the name, with room for
// unusedReportPath's suffix, stays a plain file name of the data folder; "Name" stands in for
// an emptyAccount that is empty once made safe.
std::string reportFileName(const std::string& account, const std::string& ssid, int band,
                           const std::tm& local, const std::string& emptyAccount = "Name");

// folder + fileName when nothing of that name exists yet; else the first free of
// "..._2.pdf" to "..._99.pdf", so that a report made in the same second as an earlier one
// does not replace it. When every one is taken, the last.
std::string unusedReportPath(const std::string& folder, const std::string& fileName);

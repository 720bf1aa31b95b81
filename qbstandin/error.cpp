/*
 * Turns a numeric request processor result into the sentence that goes with it. A constant table
 * pairs codes with texts, and one lookup function scans it. processor_error in the header calls
 * that lookup to fill the description of the StandInError it builds, so the wording here becomes
 * the what() text of such an error. The table is constant and nothing is cached, so calls need no
 * set-up and no order.
 */
#include "qbstandin/error.h"

// The request processor's string table: the description of result
// 0x80040000 + N is its string N, word for word.

#include <utility>

namespace qbstandin {

namespace {

// Codes are held unsigned because values such as 0x80040400 are larger than an int32_t can hold.
// The numbering has gaps, for instance 0x8004041E, 0x8004041F and 0x80040421, so a row can't be
// found by its position and each one spells out its code. Every result constant in the header has
// a row; a new constant without one would give errors with an empty description. Long texts are
// split into adjacent literals that the compiler joins, so the space that ends a piece is part of
// the sentence.
const std::pair<uint32_t, const char*> kDescriptions[] = {
    {0x80040400, "QuickBooks found an error when parsing the provided XML text stream."},
    {0x80040401, "Could not access QuickBooks."},
    {0x80040402, "Unexpected error. Check the \"qbsdklog.txt\" file for possible additional information."},
    {0x80040403, "Could not open the specified QuickBooks company data file."},
    {0x80040404, "The version of QuickBooks currently running does not support qbXML."},
    {0x80040405, "qbXML components have not been installed."},
    {0x80040406, "Could not determine the version of the QuickBooks company data file, or the data file has "
                 "been modified and requires a newer version of QuickBooks."},
    {0x80040407, "The installation of QuickBooks appears to be incomplete. Please reinstall QuickBooks."},
    {0x80040408, "Could not start QuickBooks."},
    {0x80040409, "The current version of QuickBooks cannot work with the specified company data file. %s"},
    {0x8004040A, "A QuickBooks company data file is already open and it is different from the one requested "
                 "or there are multiple company files open."},
    {0x8004040B, "Could not get the name of the current QuickBooks company data file."},
    {0x8004040C, "The \"BeginSession\" method has not been called or it did not succeed."},
    {0x8004040D, "The ticket parameter is invalid."},
    {0x8004040E, "There is not enough memory to complete the request."},
    {0x8004040F, "The \"OpenConnection\" method has not been called."},
    {0x80040410, "The QuickBooks company data file is currently open in a mode other than the one specified "
                 "by your application."},
    {0x80040411, "Before calling the \"BeginSession\" method, you must call the \"EndSession\" method to "
                 "terminate the current session."},
    {0x80040412, "You cannot make multiple successive calls to the \"OpenConnection\" method. Call "
                 "\"CloseConnection\" before calling \"OpenConnection\" again."},
    {0x80040413, "QuickBooks does not support the \"rollbackOnError\" value of the \"onError\" attribute."},
    {0x80040414, "A modal dialog box is showing in the QuickBooks user interface. Your application cannot "
                 "access QuickBooks until the user dismisses the dialog box."},
    {0x80040415, "A call to the \"OpenConnection\" method must include the name of your application."},
    {0x80040416, "If QuickBooks is not running, a call to the \"BeginSession\" method must include the name "
                 "of the QuickBooks company data file."},
    {0x80040417, "If the QuickBooks company data file is not open, a call to the \"BeginSession\" method "
                 "must include the name of the data file."},
    {0x80040418, "This application has not accessed this QuickBooks company data file before. The QuickBooks "
                 "administrator must grant an application permission to access a QuickBooks company data "
                 "file for the first time."},
    {0x80040419, "This application's certificate is invalid.  An application must have a valid certificate "
                 "to access QuickBooks company data files."},
    {0x8004041A, "This application does not have permission to access this QuickBooks company data file. The "
                 "QuickBooks administrator can grant access permission through the Integrated Application "
                 "preferences."},
    {0x8004041B, "Unable to lock the necessary information to allow this application to access this "
                 "QuickBooks company data file.  Try again later."},
    {0x8004041C, "An internal QuickBooks error occurred while trying to access the QuickBooks company data "
                 "file."},
    {0x8004041D, "This application is not allowed to log into this QuickBooks company data file "
                 "automatically. The QuickBooks administrator can grant permission for an automatic login "
                 "through the Integrated Application preferences."},
    {0x80040420, "The QuickBooks user has denied access."},
    {0x80040422, "This application requires Single User file access mode and there is already another "
                 "application sharing data with this QuickBooks company data file."},
    {0x80040423, "The version of QBXML that was requested is not supported or is unknown."},
    {0x80040424, "QuickBooks did not finish its initialization. Please try again later."},
    {0x80040425, "Invalid parameter."},
    {0x80040428, "The version of QBXML that was requested is not supported by this version of the QBXMLRP "
                 "library."},
    {0x8004042E, "This call cannot be made after calling \"BeginSession\" and before calling \"EndSession\"."},
};

}  // namespace

// Takes the signed form in which the header's constants and StandInError hold a result: 0x8004040C
// arrives as -2147220468. The text is copied into a new string, so the caller owns what it gets.
std::string hresult_description(int32_t hresult) {
  // The cast gives the table's code the same signed form as the argument, so equal bit patterns
  // compare equal. For kNoSession the scan passes twelve rows, 0x80040400 to 0x8004040B, and
  // returns the text of the thirteenth. No code occurs twice, so the order of rows doesn't affect
  // the answer.
  for (const auto& [code, text] : kDescriptions)
    if (static_cast<int32_t>(code) == hresult) return text;
  // Reached for 0, for codes in the gaps and for results of other origin. An unknown code is no
  // failure here: processor_error still builds its error, with the number kept and the description
  // empty.
  return std::string();
}

}  // namespace qbstandin

#pragma once
// The valuation document: everything of the company file the user has opened
// in the main dialog (the connection, the company record, the stored
// progress, the multicurrency preferences, the edition setting and the
// program's two folders), and the working state and operations of a
// valuation run: the period's lists, the day-by-day FIFO engine, the posted
// value adjustments, the CSV report and the activity log.
//
// Operations return 1 (TRUE) for success and 0 for failure, leaving the
// failure text in m_strError; the main dialog composes its messages around
// it. Library failures (CQbException) are caught here and never passed on.
//
// The operations live in several files by subject:
//   quarneldoc.cpp         life, opening a file, stored progress, editions, days
//   quarneldoc_run.cpp     the valuation run
//   quarneldoc_day.cpp     one day's valuation
//   quarneldoc_lots.cpp    the receipt lots
//   quarneldoc_build.cpp   consumption and assembly builds
//   quarneldoc_adjust.cpp  the day's value adjustments
//   quarneldoc_report.cpp  the CSV report
//   quarneldoc_log.cpp     the activity log
//   uomset.cpp             the unit-of-measure sets

#include "Quarnel/stdafx.h"

#include <vector>

class CQuarnelDlg;
class CQuarnelItem;
class CQuarnelItemList;
class CTxn;
class CTxnList;
struct CReceiptLine;
struct CReceiptOffer;
class CValueAdjustList;
class CUnitOfMeasureSetList;

// The two item kinds; also the item-type filters of the valuation report.
#define QUARNEL_KIND_INVENTORY "Inventory"
#define QUARNEL_KIND_ASSEMBLY "Assembly"

class CQuarnelDoc
{
public:
    CQuarnelDoc();
    ~CQuarnelDoc();

    // ---- Opening a company file and the stored progress (quarneldoc.cpp)

    int OpenCompanyFile(const char* pszPath);
    /// Reads StartDate, LastExecTime and LastUpToDate from m_pCompany. Always 1.
    int LoadProgress();
    int ReadPreferences();
    int DefineDataExtensions();
    /// Stores m_pStartDate (and, the first time, the day before it as the
    /// last valued day).
    int SaveStartDate();
    /// Stores m_pLastUpToDate as the last valued day.
    int SaveUpToDate();
    /// On a file opened shared: marks the file as being valued by this run,
    /// from firstDay on; FALSE with m_strError when the stored progress shows
    /// that another run valued the file meanwhile, or the mark could not be
    /// stored.
    BOOL ClaimFile(const CTime& firstDay);
    /// Before the day's first write on a file opened shared: FALSE with
    /// m_strError when the stored progress is no longer the day before, or
    /// another run has marked the file since this one did.
    BOOL CheckNoOtherValuation(const CTime& day);

    int IsEnterpriseEdition();
    int IsPremierEdition();
    int IsProEdition();
    /// Premier and Enterprise value assembly items and builds.
    int ValuesAssemblies();
    CString GetEdition();
    void SetEdition(const char* pszEdition);

    /// 23:59:59 and 00:00:00 of t's local day; daylight saving is left to the
    /// C run time.
    static CTime EndOfDay(const CTime& t);
    static CTime StartOfDay(const CTime& t);
    /// 23:59:59 of the calendar day after t's day, also across a change of
    /// daylight-saving time (where adding 24 hours lands an hour off).
    static CTime NextDay(const CTime& t);

    CString GetDataFolder();

    /// Replaces the status text the user sees (through m_pDlg; nothing when
    /// the document has no dialog).
    void ShowStatus(const char* pszText);

    // ---- The valuation run (quarneldoc_run.cpp)

    /// Values the days after the last valued day up to pUpTo (23:59:59 of
    /// the chosen day), storing each valued day.
    BOOL Process(const CTime* pUpTo);
    /// New map (owned by the caller): item full name to purchase cost text of
    /// the non-inventory, service and other-charge items.
    CMapStringToString* LoadPurchaseCosts();
    void AddPurchaseCosts(CMapStringToString* pMap, CQbObjectList* pRecords);
    void AddCogsAccount(const char* pszName);
    void LoadClasses();
    /// Fills m_pAdjustments with the period's adjustments on the accounts of
    /// the receiving account types.
    void QueryAdjustments(const CTime& end);
    void AddAccountFilter(CQbFieldList* pFilter);

    // ---- One day's valuation (quarneldoc_day.cpp)

    /// Values one day, given at 23:59:59 (the run passes m_pLastUpToDate).
    BOOL ProcessDay(const CTime* pDay);
    /// New list owned by the caller, or null when the day has none of the
    /// transactions asked for.
    CTxnList* QueryDayTransactions(const CTime* pDay);
    /// New list owned by the caller, or null when QuickBooks' valuation could
    /// not be read.
    CQuarnelItemList* BuildItemList(const CTime* pDay, const char* pszKind);
    BOOL LoadQbValuation(CQuarnelItemList* pList, const CTime* pDate, const char* pszKind);
    BOOL AssignItemAccounts(CQuarnelItemList* pList);
    /// Deletes the day's value adjustments of ours (left by a run that
    /// failed) and takes them out of m_pDayAdjustments; FALSE with
    /// m_strError when QuickBooks refuses a delete.
    BOOL TakeBackLeftovers();

    // ---- Receipt lots (quarneldoc_lots.cpp)

    BOOL CollectReceiptLots(CQuarnelItemList* pList, const CTime* pDay, const char* pszKind);
    /// One entry of the period's receipts offering its lots (when dated
    /// before the day and not pending).
    void OfferReceipt(CQuarnelItemList* pList, const CTime& day, CTxn* pEntry, const CReceiptOffer& offer,
                      BOOL bAssemblies);
    void OfferReceiptLines(CQuarnelItemList* pList, const CTime& txnDate, const char* pszRefNumber,
                           const char* pszTypeName, const std::vector<CReceiptLine>& lines, float fFactor);
    BOOL AddBuildLot(CQuarnelItemList* pList, CTxn* pEntry);
    BOOL AddOpeningLots(CQuarnelItemList* pList, const char* pszKind);

    // ---- Consumption and assembly builds (quarneldoc_build.cpp)

    CQuarnelItem* FindItem(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, const char* pszName);
    /// The quantity unchanged: quantities are taken in the line's unit.
    float ConvertQuantity(CQuarnelItem* pItem, const char* pszUnit, float fQty);
    void AddComponentNeeds(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, CTxnList* pDayTxns);
    BOOL AddConsumption(CQuarnelItemList* pList, CTxnList* pDayTxns);
    void AddSoldQuantities(BOOL bCredit, CQuarnelItemList* pList, CPtrArray* pLines);
    void AddAdjustmentQuantities(CQuarnelItemList* pList, CPtrArray* pLines);
    void AddComponentQuantities(CQuarnelItemList* pList, CPtrArray* pLines);
    void AddLineQuantities(BOOL bCredit, CQuarnelItemList* pList, CPtrArray* pLines, const char* pszQtyElement);
    /// One build pass; returns the number of items of the assembly list.
    int ValueBuilds(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, int nPass);

    // ---- Value adjustments of a day (quarneldoc_adjust.cpp)

    BOOL PostDayAdjustments(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, CTxnList* pDayTxns,
                            const CTime& day);
    BOOL PostBuildAdjustments(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, CTxnList* pDayTxns,
                              const CTime& day);
    BOOL PostSalesAndAdjustments(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, CTxnList* pDayTxns,
                                 const CTime& day);
    BOOL PostBuildAdjustment(CQbObject* pBuild, CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                             const CTime& day);
    BOOL PostInventoryAdjustment(CQbObject* pAdjustment, CQuarnelItemList* pInventory,
                                 CQuarnelItemList* pAssemblies, const CTime& day);
    BOOL PostSaleAdjustments(CQbObject* pSale, CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                             const CTime& day, const char* pszLineName, const char* pszGroupName, BOOL bCredit);
    /// pszClass and pszCustomer may be null.
    BOOL PostValueAdjustment(const CTime& day, const char* pszAccount, const char* pszClass,
                             const char* pszCustomer, CValueAdjustList* pList);

    // ---- CSV report (quarneldoc_report.cpp)

    BOOL OpenReport(const CTime& first, const CTime& last);
    /// Writes nothing for a null list.
    void WriteReport(CQuarnelItemList* pItems, const CTime& day);

    // ---- Activity log (quarneldoc_log.cpp)

    void OpenActivityLog();
    BOOL IsLogOn();
    void LogLine(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void LogDaySales(CQbObjectList* pInvoices, CQbObjectList* pSalesReceipts, CQbObjectList* pCreditMemos);
    void LogInventoryAdjustments(CQbObjectList* pAdjustments);
    void LogPeriodReceipts();
    void LogReceipts(CQbObjectList* pRecords, const char* pszKind);
    void LogBuilds();
    /// pszCustomer may be null.
    void LogValueAdjustment(const char* pszAccount, const char* pszCustomer, const CStringArray& names,
                            const CStringArray& values);
    void LogNewItemValues(CQuarnelItemList* pItems);

    // While one lives, the lines logged are kept and written to the log in
    // one piece when the outermost one ends: a log line costs the system a
    // write of its own otherwise.
    class CLogBatch
    {
    public:
        explicit CLogBatch(CQuarnelDoc* pDoc);
        ~CLogBatch();

    private:
        CQuarnelDoc* m_pDoc;
        CLogBatch(const CLogBatch&);
        CLogBatch& operator=(const CLogBatch&);
    };

    // ---- Unit-of-measure sets (uomset.cpp)

    void LoadUnitOfMeasureSets();

    // ---- Fields, in this order
    //
    // Times are local. Pointers are owned unless a note says otherwise. The run's lists and
    // map are made by Process and freed at its end (null outside a run); the
    // day's lists are made by ProcessDay and freed at its end (null outside
    // a day).

    /// Connection to the opened company file; null before the first open and
    /// after a failed one.
    CQbConnection* m_pConnection;
    /// Full path of the chosen company file; the main dialog sets it.
    CString m_strPath;
    /// The file's name without folder and extension; names its report folder.
    CString m_strTitle;
    /// The stored "LastExecTime" (when the start date was last stored); null
    /// when the company holds none.
    CTime* m_pLastExecTime;
    /// The last valued day at 23:59:59 local time; null while no day is
    /// valued. A run advances it day by day.
    CTime* m_pLastUpToDate;
    /// The valuation's first day at 00:00:00 local time; null for a file never
    /// valued (the main dialog sets it before the first run).
    CTime* m_pStartDate;
    /// Text of the last failure, or the warning an open leaves.
    CString m_strError;
    /// The company record with our data extensions; null when none was read.
    CQbObject* m_pCompany;
    /// 1 while the company holds no "StartDate" value (the next store adds
    /// the values), 0 once it holds one (stores modify them).
    int m_bNoStartDate;

    /// The empty name, then each distinct cost-of-goods-sold account of the
    /// run's inventory and assembly items; sales adjustments group by it.
    CStringArray m_arrCogsAccounts;
    /// The empty name, then every class of the company file (inactive ones
    /// too) that has a name.
    CStringArray m_arrClasses;
    /// Every inventory item, active or not; null outside a run.
    CQbObjectList* m_pItems;
    /// The period's item receipts, with their lines; null outside a run.
    CQbObjectList* m_pItemReceipts;
    /// The period's bills, with their lines; null outside a run.
    CQbObjectList* m_pBills;
    /// The period's checks, with their lines; null outside a run.
    CQbObjectList* m_pChecks;
    /// The period's inventory adjustments on receiving accounts (not on
    /// cost-of-goods-sold accounts), with their lines; null outside a run.
    CQbObjectList* m_pAdjustments;
    /// The period's receipts, bills, checks and adjustments and every build,
    /// in date order; its entries point into those lists. Null outside a run.
    CTxnList* m_pTxns;
    /// Every build of the file, whatever its date, with our stored values;
    /// null outside a run and in editions that do not value assemblies.
    CQbObjectList* m_pBuilds;

    /// The day's invoices; null outside a day.
    CQbObjectList* m_pDayInvoices;
    /// The day's sales receipts; null outside a day.
    CQbObjectList* m_pDaySalesReceipts;
    /// The day's inventory adjustments (a failed run's leftovers of ours
    /// taken out); null outside a day.
    CQbObjectList* m_pDayAdjustments;
    /// The day's credit memos; null outside a day.
    CQbObjectList* m_pDayCreditMemos;
    /// The day's builds; null outside a day and where assemblies are not
    /// valued.
    CQbObjectList* m_pDayBuilds;
    /// The day's builds as entries (pointing into m_pDayBuilds) that carry
    /// their values; null outside a day and on a day without builds.
    CTxnList* m_pDayBuildTxns;

    /// 1 when the company file has multicurrency on, else 0.
    int m_bMultiCurrency;
    /// ListID of the home currency with multicurrency on, else empty.
    CString m_strHomeCurrency;
    /// The file's unit-of-measure sets; null until LoadUnitOfMeasureSets
    /// fills them (never in the Pro edition). A run does not use them.
    CUnitOfMeasureSetList* m_pUnitOfMeasureSets;
    /// Item full name -> purchase cost text of the non-inventory, service and
    /// other-charge items; null outside a run and in editions that do not
    /// value assemblies.
    CMapStringToString* m_pPurchaseCosts;
    /// "QB_Pro", "QB_Premier", "QBES", or empty (counts as "QB_Pro").
    CString m_strEdition;
    /// QuickBooks' valuation of the inventory items on the day before the
    /// start date; loaded on first need in a run, null outside one.
    CQuarnelItemList* m_pOpeningItems;
    /// The same for the assembly items.
    CQuarnelItemList* m_pOpeningAssemblies;
    /// Every assembly item, active or not; null outside a run and in editions
    /// that do not value assemblies.
    CQbObjectList* m_pAssemblyItems;
    /// The status display; not owned: the main dialog sets it to itself.
    CQuarnelDlg* m_pDlg;
    /// The status heading of the day being valued.
    CString m_strDayText;
    /// The activity log (activity.txt in the data folder); once opened it
    /// stays open until the document goes.
    CFile m_fileLog;
    /// 1 once a run opened the log, or tried to: it is not tried again.
    int m_bLogOpen;
    /// The logging switch; on from construction.
    int m_bLogging;
    /// While on (from construction), SaveUpToDate stores and the day's
    /// adjustments are posted.
    int m_bWriting;
    /// The program's data folder: the application-data folder, then
    /// \Corvane\Quarnel. Holds the event and activity logs.
    CString m_strDataFolder;
    /// The reports folder: the documents folder, then \Corvane\Quarnel
    /// Reports.
    CString m_strReportFolder;
    /// The run's CSV report; open during a run.
    CFile m_fileReport;
    /// Full path of the last run's CSV report.
    CString m_strReportPath;

private:
    /// Frees the lists and map a run made (they are null outside a run).
    void FreeRun();
    /// The run's first part: reads the period's lists up to end (23:59:59)
    /// and makes m_pTxns of them. FALSE with m_strError; the caller frees
    /// what was read.
    BOOL ReadPeriod(const CTime& end);
    /// The run's second part: unless another run valued the file further,
    /// opens the report, claims the file and values and stores the days up
    /// to end, leaving m_pLastUpToDate at the last day stored. FALSE with
    /// m_strError; the caller frees the run.
    BOOL ValueDays(const CTime* pUpTo, const CTime& end);
    /// Writes one line to the run's report; a failed write is remembered.
    void WriteReportLine(const CString& line);
    /// Whether the company file holds our value pszName, as read at open
    /// and kept up to date by StoreCompanyTime.
    BOOL HoldsCompanyValue(const char* pszName);
    /// Adds the company value when the file holds none, else modifies it.
    /// FALSE with m_strError when QuickBooks refused it.
    BOOL StoreCompanyTime(const char* pszName, CTime* pTime);
    /// The company record as the file holds it now, or null with m_strError
    /// (also when no file is open).
    CQbObject* ReadCompanyNow();
    /// Whether pCompany's stored last valued day is the one a run about to
    /// value `day` has left: the day before, or none on the start day;
    /// otherwise FALSE with m_strError.
    BOOL StoredProgressLeadsTo(CQbObject* pCompany, const CTime& day);

    /// A write to the run's report failed; the run reports it at its end.
    int m_bReportWriteFailed;
    /// Nesting of CLogBatch, and the lines logged while one lives.
    int m_nLogBatch;
    CString m_strLogBatch;
    /// Writes the text to the log; a failed write is ignored.
    void WriteLog(const CString& text);
    /// The mark this run stored on the file (ClaimFile); empty outside a run.
    CString m_strRunID;
    /// The connection was opened so that QuickBooks may share the file with
    /// other programs (the Enterprise edition), which may be valuing it too.
    int m_bSharedOpen;

    CQuarnelDoc(const CQuarnelDoc&);
    CQuarnelDoc& operator=(const CQuarnelDoc&);
};

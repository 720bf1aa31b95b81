// Unit-of-measure sets: loading set records, and ratios looked up by unit
// name and abbreviation, with 1.0 for the base unit and for anything unknown.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quarnel/quarneldoc.h"
#include "Quarnel/uomset.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

namespace {

// Shared by two tests: SetRecords wraps it in a query reply, and the document test puts it into a
// company file. A change here alters the expected counts and ratios in both. Pallet deliberately
// has no ConversionRatio.
const char kSets[] =
    "<UnitOfMeasureSetRet><Name>Count</Name>"
    "<BaseUnit><Name>Each</Name><Abbreviation>ea</Abbreviation></BaseUnit>"
    "<RelatedUnit><Name>Box</Name><Abbreviation>bx</Abbreviation><ConversionRatio>12</ConversionRatio></RelatedUnit>"
    // a related unit named like the base unit: the base unit wins
    "<RelatedUnit><Name>Each</Name><Abbreviation>ea</Abbreviation><ConversionRatio>5</ConversionRatio></RelatedUnit>"
    "<RelatedUnit><Name>Pallet</Name><Abbreviation>pl</Abbreviation></RelatedUnit>"
    "</UnitOfMeasureSetRet>"
    "<UnitOfMeasureSetRet><Name>Weight</Name>"
    "<BaseUnit><Name>Pound</Name><Abbreviation>lb</Abbreviation></BaseUnit>"
    "<RelatedUnit><Name>Ounce</Name><Abbreviation>oz</Abbreviation><ConversionRatio>0.0625</ConversionRatio>"
    "</RelatedUnit></UnitOfMeasureSetRet>";

std::unique_ptr<CQbObjectList> SetRecords() {
  const std::string reply = std::string("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><UnitOfMeasureSetQueryRs "
                                        "statusCode=\"0\">") +
                            kSets + "</UnitOfMeasureSetQueryRs></QBXMLMsgsRs></QBXML>";
  CQbResponse response(reply.c_str());
  auto list = std::make_unique<CQbObjectList>();
  // The unique_ptr frees only the array, because a CPtrArray does not delete what its pointers
  // refer to. The elements are read while the response is still in scope.
  std::unique_ptr<CPtrArray> elements(response.FindAll("UnitOfMeasureSetRet"));
  for (INT_PTR i = 0; i < elements->GetSize(); i++) {
    CQbObject* record = new CQbObject;
    // CPtrArray stores void pointers, so the cast has to name the very type that was put in; the
    // compiler cannot check it.
    record->LoadFromElement(static_cast<XERCES_CPP_NAMESPACE::DOMNode*>(elements->GetAt(i)));
    list->Add(record);
  }
  return list;
}

}  // namespace

TEST(UnitOfMeasureSets, RatiosByNameAndAbbreviation) {
  testenv::ScopedEnv env;
  auto records = SetRecords();
  CUnitOfMeasureSetList sets;
  ASSERT_EQ(2, sets.Load(records.get()));
  ASSERT_NE(nullptr, sets.Find("Count"));
  EXPECT_EQ(nullptr, sets.Find("count"));  // exact names
  EXPECT_STREQ("Each", sets.Find("Count")->m_strBaseUnit);
  EXPECT_STREQ("lb", sets.Find("Weight")->m_strBaseAbbreviation);

  struct Case {
    const char* set;
    const char* unit;
    bool byAbbreviation;
    float ratio;
  };
  // A ratio is the number of base units in one unit: 12 each in a box, 0.0625 pound in an ounce. A
  // result of 1.0 does not prove that the unit exists, while -1 means it was found but has no
  // ratio, so a caller must not multiply by it unchecked.
  const Case cases[] = {
      {"Count", "Box", false, 12.0f},
      {"Count", "bx", true, 12.0f},
      {"Weight", "Ounce", false, 0.0625f},
      // the base unit, also where a related unit carries the same text
      {"Count", "Each", false, 1.0f},
      {"Count", "ea", true, 1.0f},
      // a related unit without a ratio holds -1
      {"Count", "Pallet", false, -1.0f},
      {"Count", "pl", true, -1.0f},
      // unknown unit, unknown set, and case matters
      {"Count", "Crate", false, 1.0f},
      {"Count", "BX", true, 1.0f},
      {"Volume", "Box", false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.unit);
    float ratio = c.byAbbreviation ? sets.GetRatioByAbbreviation(c.set, c.unit) : sets.GetRatioByName(c.set, c.unit);
    EXPECT_FLOAT_EQ(c.ratio, ratio);
  }
}

TEST(UnitOfMeasureSets, UnitsAndSetsBeforeLoading) {
  CUnitOfMeasure unit;
  // A fresh unit holds 0, unlike the -1 of a unit loaded without a ratio and the 1.0 that a failed
  // lookup in a set returns.
  EXPECT_FLOAT_EQ(0.0f, unit.GetRatio());
  CUnitOfMeasureSet set;
  EXPECT_EQ(nullptr, set.m_pRelatedUnits);
  // The set has no list of related units yet, so the lookup has to cope with the null pointer and
  // fall back to 1.0.
  EXPECT_FLOAT_EQ(1.0f, set.GetRatioByName("Box"));
  CUnitOfMeasureList units;
  units.Add("Box", "bx", 12);
  // A second unit of the same name is kept, not merged or refused. By name it is hidden behind the
  // first, but its own abbreviation still reaches it.
  units.Add("Box", "b2", 6);
  EXPECT_FLOAT_EQ(12.0f, units.FindByName("Box")->GetRatio());  // the first of that name
  EXPECT_FLOAT_EQ(6.0f, units.FindByAbbreviation("b2")->GetRatio());
  EXPECT_EQ(nullptr, units.FindByAbbreviation("Box"));
}

TEST(UnitOfMeasureSets, DocumentLoadsSetsExceptInTheProEdition) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company(env, "units", std::string("<Company>") + kSets + "</Company>");
  for (const char* edition : {"QB_Pro", "", "QB_Premier", "QBES"}) {
    SCOPED_TRACE(edition);
    // A new document for each edition keeps sets loaded in one pass from showing up in the next.
    // The edition is set before the file is opened and the sets are loaded.
    CQuarnelDoc doc;
    doc.SetEdition(edition);
    ASSERT_EQ(1, doc.OpenCompanyFile(qbw.c_str())) << doc.m_strError;
    doc.LoadUnitOfMeasureSets();
    // The expected result follows the document's own IsProEdition, so this checks that loading
    // agrees with that answer, not which edition names count as Pro. In the Pro case the pointer
    // stays null, so code using the sets must test it first.
    if (doc.IsProEdition()) {
      EXPECT_EQ(nullptr, doc.m_pUnitOfMeasureSets);
    } else {
      ASSERT_NE(nullptr, doc.m_pUnitOfMeasureSets);
      EXPECT_EQ(2, doc.m_pUnitOfMeasureSets->GetSize());
      EXPECT_FLOAT_EQ(0.0625f, doc.m_pUnitOfMeasureSets->GetRatioByAbbreviation("Weight", "oz"));
    }
  }
}

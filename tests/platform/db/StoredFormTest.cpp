// Datasets, persistent fields and data sources in stored form descriptions.

#include <gtest/gtest.h>

#include "platform/classes/ExceptionHandler.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/FormWriter.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Register.h"
#include "platform/db/ValueFields.h"

namespace {

// The root that kForm describes. The reader fills the component pointers and binds the event by
// the names declared in DeclarePublished, so those names must match the object names and the
// handler name in the text.
class TDbForm : public TComponent {
  ZEDA_CLASS(TDbForm, TComponent)

public:
  explicit TDbForm(TComponent* owner) : TComponent(owner) {}
  TMemoryDataSet* People = nullptr;
  TDataSource* PeopleSource = nullptr;
  int calculations = 0;
  // Builds Label from Name by putting one '#' in front, so "Ada" becomes "#Ada", and counts its
  // calls so a test can see that the event was bound.
  void PeopleCalcFields(TDataSet* dataSet) {
    ++calculations;
    dataSet->FieldByName("Label").SetAsString(dataSet->FieldByName("Name").AsString().insert(0, 1, '#'));
  }

private:
  static void DeclarePublished(TPublished<TDbForm>& p) {
    p.Field("People", &TDbForm::People);
    p.Field("PeopleSource", &TDbForm::PeopleSource);
    p.Method("PeopleCalcFields", &TDbForm::PeopleCalcFields);
  }
};

// Active = True comes before the field objects, so the dataset cannot open while the property is
// being read: it must wait until its fields are loaded.
const char* kForm = R"(object DbForm: TDbForm
  object People: TMemoryDataSet
    OnCalcFields = PeopleCalcFields
    Active = True
    object PeopleID: TIntegerField
      FieldName = 'ID'
    end
    object PeopleName: TStringField
      DisplayLabel = 'Full name'
      FieldName = 'Name'
      Required = True
      Size = 30
    end
    object PeopleLabel: TStringField
      FieldKind = fkCalculated
      FieldName = 'Label'
      Size = 40
    end
  end
  object PeopleSource: TDataSource
    DataSet = People
  end
end
)";

class StoredForm : public testing::Test {
protected:
  void SetUp() override { RegisterDataComponents(); }
};

TEST_F(StoredForm, LoadsTheDatasetWithItsFieldsAndOpensItOnceLoaded) {
  TDbForm form(nullptr);
  ReadRootComponent(form, kForm);
  ASSERT_NE(form.People, nullptr);
  ASSERT_NE(form.PeopleSource, nullptr);
  EXPECT_EQ(form.PeopleSource->DataSet(), form.People);
  EXPECT_TRUE(form.People->Active());
  EXPECT_FALSE(form.People->DefaultFields());
  ASSERT_EQ(form.People->FieldCount(), 3);
  TField& name = form.People->FieldByName("Name");
  // The field is nested under People in the text, yet the form owns it.
  EXPECT_EQ(name.Owner(), &form);
  EXPECT_EQ(name.DisplayLabel(), "Full name");
  EXPECT_EQ(name.Size(), 30);
  EXPECT_TRUE(name.Required());

  // Only ID and Name are given; Label comes from the handler.
  form.People->AppendRecord({Variant(1), Variant("Ada")});
  EXPECT_EQ(form.People->FieldByName("Label").AsString(), "#Ada");
  EXPECT_GT(form.calculations, 0);
}

TEST_F(StoredForm, WritesWhatItReadAndReadsItBack) {
  TDbForm form(nullptr);
  ReadRootComponent(form, kForm);
  std::string text = WriteComponentText(form);
  for (const char* expected :
       {"object People: TMemoryDataSet", "object PeopleName: TStringField", "DisplayLabel = 'Full name'",
        "FieldKind = fkCalculated", "OnCalcFields = PeopleCalcFields", "DataSet = People", "Active = True"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in\n" << text;
  }
  EXPECT_EQ(text.find("Visible"), std::string::npos) << "defaults are not stored";

  TDbForm again(nullptr);
  ReadRootComponent(again, text);
  EXPECT_TRUE(again.People->Active());
  EXPECT_EQ(again.People->FieldByName("Label").FieldKind(), TFieldKind::fkCalculated);
  // The second text is compared with the first, not with kForm, whose layout the writer need not
  // repeat; writing, reading and writing again must change nothing.
  EXPECT_EQ(WriteComponentText(again), text);
}

TEST_F(StoredForm, ADatasetThatCannotOpenIsReportedAndTheFormStillLoads) {
  // The capture has to exist before the read, because the failure to open is reported to it and
  // not thrown out of ReadRootComponent.
  ApplicationExceptionCapture capture;
  TDbForm form(nullptr);
  ReadRootComponent(form, R"(object DbForm: TDbForm
  object People: TMemoryDataSet
    Active = True
  end
  object PeopleSource: TDataSource
    DataSet = People
  end
end
)");
  EXPECT_FALSE(form.People->Active());
  EXPECT_EQ(form.PeopleSource->DataSet(), form.People);
  // Exactly one report is expected, and the assertion guards the index on the next line.
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Entries()[0].message, "People: The dataset has no field definitions");
}

}  // namespace

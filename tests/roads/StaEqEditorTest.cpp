// The station-equation dialog driven through its fields as a user types
// and leaves them: station notation, bad characters and empty fields, the
// back station from the other equations, and a back station that lies at
// two places answered through the station question.

#include <QComboBox>

#include "RoadEditorFixture.h"

using namespace roadtest;

namespace {

void leave(CStaEqEditor* d, UINT id)
{
    d->WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
}

// Types into a field and leaves it.
void type(CStaEqEditor* d, UINT id, const QString& text)
{
    CEditEx& field = id == CStaEqEditor::IdInternal ? d->InternalField()
                     : id == CStaEqEditor::IdBack   ? d->BackField()
                                                    : d->AheadField();
    field.SetWindowText(text);
    leave(d, id);
}

} // namespace

class StaEqEditor : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        AddLine(500.0, 0.0);
    }
    // Runs the dialog; act types as the user, then OK is pressed.
    int Run(CStaEqEditor& dlg, std::function<void(CStaEqEditor*)> act)
    {
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) {
            auto* s = dynamic_cast<CStaEqEditor*>(d);
            EXPECT_NE(s, nullptr);
            if (s)
                act(s);
            return IDOK;
        });
        return dlg.DoModal();
    }
};

TEST_F(StaEqEditor, StationNotationAndPlainNumbersGiveTheSameStation)
{
    for (const QString text : {QStringLiteral("1+234.5"), QStringLiteral("1234.5"), QStringLiteral("+1234.5")}) {
        SCOPED_TRACE(text.toStdString());
        CStaEqEditor dlg;
        dlg.Init(alignment, nullptr, 1000.0);
        QString shown;
        EXPECT_EQ(Run(dlg, [&](CStaEqEditor* d) {
                      type(d, CStaEqEditor::IdInternal, text);
                      shown = d->InternalField().GetWindowText();
                  }),
                  IDOK);
        EXPECT_DOUBLE_EQ(dlg.GetInternalStation(), 1234.5);
        EXPECT_EQ(shown, "1+234.500");
        StaEquation e(alignment->staequation());
        EXPECT_EQ(dlg.Apply(&e), 1);
        EXPECT_DOUBLE_EQ(e.getStaInternal(), 1234.5);
        EXPECT_DOUBLE_EQ(e.getStaAhead(), 1000.0);
        EXPECT_DOUBLE_EQ(e.getStaBack(), 1234.5);
    }
    EXPECT_EQ(CStaEqEditor().Apply(nullptr), 0);
}

// Each field's own message; the dialog does not end with OK until the field
// is put right, and nothing is taken from it.
TEST_F(StaEqEditor, BadOrEmptyFieldsAreNamedAndOkIsRefused)
{
    struct Case
    {
        UINT field;
        const char* text;
        int message;
    };
    const Case cases[] = {
        {CStaEqEditor::IdInternal, "", 16155}, {CStaEqEditor::IdBack, "", 16156},
        {CStaEqEditor::IdAhead, "", 16157},    {CStaEqEditor::IdInternal, "12a", 16158},
        {CStaEqEditor::IdBack, "1+1OO", 16159}, {CStaEqEditor::IdAhead, "1+200x", 16160},
        {CStaEqEditor::IdAhead, "++", 16157},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text + "'");
        CStaEqEditor dlg;
        dlg.Init(alignment, nullptr, 1100.0);
        QString error, afterOk;
        EXPECT_EQ(Run(dlg,
                      [&](CStaEqEditor* d) {
                          type(d, c.field, c.text);
                          error = d->ErrorText();
                          d->OnOK();
                          afterOk = d->ErrorText();
                      }),
                  IDCANCEL);
        EXPECT_EQ(error, CLoadStr(c.message));
        EXPECT_EQ(afterOk, CLoadStr(c.message));
        EXPECT_DOUBLE_EQ(dlg.GetInternalStation(), 1100.0);
        EXPECT_DOUBLE_EQ(dlg.GetAheadStation(), 1100.0);
    }
    // Put right, the message goes and OK is taken.
    CStaEqEditor dlg;
    dlg.Init(alignment, nullptr, 1100.0);
    QString cleared;
    EXPECT_EQ(Run(dlg,
                  [&](CStaEqEditor* d) {
                      type(d, CStaEqEditor::IdAhead, "12a");
                      type(d, CStaEqEditor::IdAhead, "1+250");
                      cleared = d->ErrorText();
                  }),
              IDOK);
    EXPECT_EQ(cleared, "");
    EXPECT_DOUBLE_EQ(dlg.GetAheadStation(), 1250.0);
}

// The back station counts every other equation before the station; an
// equation's own jump is left out.
TEST_F(StaEqEditor, TheBackStationCountsTheOtherEquationsBeforeIt)
{
    AddEquation(1100.0, 1100.0, 1200.0);
    StaEquation* second = AddEquation(1200.0, 1300.0, 1400.0);
    {
        CStaEqEditor dlg;
        dlg.Init(alignment, nullptr, 1300.0);
        QString back, title;
        Run(dlg, [&](CStaEqEditor* d) {
            back = d->BackField().GetWindowText();
            title = d->GetTitle();
        });
        EXPECT_EQ(title, "New Station Equation");
        EXPECT_EQ(back, "1+500.000");
    }
    {
        CStaEqEditor dlg;
        dlg.Init(alignment, second, 0.0);
        QString back, ahead, title, moved;
        Run(dlg, [&](CStaEqEditor* d) {
            back = d->BackField().GetWindowText();
            ahead = d->AheadField().GetWindowText();
            title = d->GetTitle();
            type(d, CStaEqEditor::IdInternal, "1250");
            moved = d->BackField().GetWindowText();
        });
        EXPECT_EQ(title, "Edit Station Equation");
        EXPECT_EQ(back, "1+300.000");
        EXPECT_EQ(ahead, "1+400.000");
        EXPECT_EQ(moved, "1+350.000");
        // Applied, the equation keeps what the dialog showed.
        EXPECT_EQ(dlg.Apply(second), 1);
        EXPECT_DOUBLE_EQ(second->getStaInternal(), 1250.0);
        EXPECT_DOUBLE_EQ(second->getStaBack(), 1350.0);
        EXPECT_DOUBLE_EQ(second->getStaAhead(), 1400.0);
    }
}

// Stationing set back by 80 at 1200 and on by 130 at 1350: display 1150
// lies at internal 1150 and 1230, and the user picks the second.
TEST_F(StaEqEditor, ABackStationInAnOverlapIsAskedFor)
{
    AddEquation(1200.0, 1200.0, 1120.0);
    AddEquation(1350.0, 1270.0, 1400.0);
    CStaEqEditor dlg;
    dlg.Init(alignment, nullptr, 1000.0);
    QStringList choices;
    QString internal;
    EXPECT_EQ(Run(dlg,
                  [&](CStaEqEditor* d) {
                      ModalScript::QueueAnswer([&choices](CDialog* q, const QString&) {
                          auto* p = dynamic_cast<CStationMultiPrompt*>(q);
                          EXPECT_NE(p, nullptr);
                          if (!p)
                              return IDCANCEL;
                          for (int i = 0; i < p->Combo().GetCount(); ++i)
                              choices << p->Combo().GetLBText(i);
                          p->Combo().SetCurSel(1);
                          return IDOK;
                      });
                      type(d, CStaEqEditor::IdBack, "1+150");
                      internal = d->InternalField().GetWindowText();
                  }),
              IDOK);
    EXPECT_EQ(choices.size(), 2);
    EXPECT_DOUBLE_EQ(dlg.GetInternalStation(), 1230.0);
    EXPECT_EQ(internal, "1+230.000");
}

// Stationing jumps from 1200 to 1400: display 1300 is nowhere.
TEST_F(StaEqEditor, ABackStationNoEquationPlacesIsRefused)
{
    AddEquation(1200.0, 1200.0, 1400.0);
    CStaEqEditor dlg;
    dlg.Init(alignment, nullptr, 1100.0);
    QString error;
    EXPECT_EQ(Run(dlg,
                  [&](CStaEqEditor* d) {
                      type(d, CStaEqEditor::IdBack, "1+300");
                      error = d->ErrorText();
                      dlgtest::Shoot(d, "station_equation");
                      EXPECT_EQ(dlgtest::LayoutFaults(d), QStringList());
                  }),
              IDCANCEL);
    EXPECT_EQ(error, "Station 1+300 is not on the alignment.");
    EXPECT_FALSE(dlg.IsValid(CStaEqEditor::FieldBack));
    EXPECT_DOUBLE_EQ(dlg.GetInternalStation(), 1100.0);
}

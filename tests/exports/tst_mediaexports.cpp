// The three exports over one table of documents, each file checked by the
// program that reads it and read back.
#include "exportreaders.h"

#include "exports/mediaexports.h"

#include <QTest>

using namespace tessaly;
using namespace tessaly::testing;

// QTest columns carry their values through the meta-type system, so addColumn and QFETCH need this
// type declared.
Q_DECLARE_METATYPE(tessaly::ExportSnapshot)

namespace {

// The texts go in the order tile width, tile height, columns, rows, x offset, y offset, name. They
// stay strings so that the table can hold empty and fractional entries just as a user may type
// them.
GridRow grid(const QString &tileX, const QString &tileY, const QString &cols, const QString &rows, const QString &ox,
             const QString &oy, const QString &name = QStringLiteral("Screen One"))
{
    GridRow g;
    g.text = {tileX, tileY, cols, rows, ox, oy, name};
    return g;
}

// This grid measures 84 x 15 = 1260 by 168 x 4 = 672 pixels, the size that appears in the picture
// name goldenDefault() expects.
GridRow defaultGrid(const QString &name = QStringLiteral("Screen One"))
{
    return grid("84", "168", "15", "4", "0", "0", name);
}

ExportSnapshot docOf(const QList<GridRow> &grids, const QString &w = "1920", const QString &h = "1080",
                     const QString &canvasName = QString())
{
    ExportSnapshot s;
    s.outH = w;
    s.outV = h;
    s.canvasName = canvasName;
    s.grids = grids;
    return s;
}

// A source of fixed numbers, repeated.
UnitRandom fixedRandom(QList<double> values)
{
    // The position sits behind a shared pointer so that copies of the returned function go on from
    // one common place instead of each starting at the first number. After the last value it wraps
    // to the first. The list must not be empty, since the index is taken modulo its size.
    auto index = std::make_shared<qsizetype>(0);
    return [values, index] { return values.at((*index)++ % values.size()); };
}

// The table of documents every export is checked over.
QList<QPair<QString, ExportSnapshot>> documents()
{
    QList<QPair<QString, ExportSnapshot>> docs;
    // Lets the entries below read like QTest rows. It holds a reference to docs, so it is used
    // only as a temporary within one statement while docs is alive.
    struct Adder
    {
        QList<QPair<QString, ExportSnapshot>> &docs;
        QString name;
        void operator<<(const ExportSnapshot &doc) { docs.append({name, doc}); }
    };
    auto newRow = [&docs](const QString &name) { return Adder{docs, name}; };
    newRow("default grid") << docOf({defaultGrid()});
    newRow("100 px at offset 10") << docOf({grid("20", "20", "5", "5", "10", "10", "G")});
    newRow("half column") << docOf({grid("84", "168", "15.5", "4", "0", "0")});
    newRow("half row") << docOf({grid("84", "168", "15", "4.5", "0", "0")});
    newRow("85 x 2.5") << docOf({grid("85", "85", "3", "2.5", "7", "9")});
    newRow("negative offset") << docOf({grid("84", "168", "2", "2", "-20", "-5")});
    newRow("empty cells") << docOf({grid("", "", "", "", "", "", "")});
    newRow("empty list") << docOf({});
    // Left covers x 0 to 200 and Right starts at x 300, y 100. The gap keeps the outside probes of
    // outline() for one grid from landing on the other.
    newRow("two grids side by side")
        << docOf({grid("50", "40", "4", "3", "0", "0", "Left"), grid("50", "40", "4", "3.5", "300", "100", "Right")});
    // Each name holds something that is special in at least one of the outputs: string quotes, the
    // backslash, the line break mark, markup, or a character that ends a line or cannot appear in
    // XML.
    const QList<QPair<const char *, QString>> names{
        {"name '", "it's"},
        {"name \"", "say \"hi\""},
        {"name \\", "back\\slash\\"},
        {"name with mark", ">Stage\\nLeft\\nmore"},
        {"name a\\\\n", "a\\\\n"},
        {"name </", "</script>"},
        {"name ]]>", "]]>"},
        {"name &", "R&D"},
        {"name <", "a<b"},
        {"name tab", "a\tb"},
        {"name CR", "a\rb"},
        {"name LF", "a\nb"},
        {"name U+2028", QString("a\u2028b")},
        {"name U+2029", QString("a\u2029b")},
        {"name U+0001", QString("a\x01" "b")},
        {"name hostile", "'); app.quit(); //"},
    };
    for (const auto &n : names) {
        // The same name goes to both grids and to the canvas, so one row covers each place a name
        // is written and also two grids with equal names. The grids are 60 pixels wide, at x 5 to
        // 65 and x 100 to 160.
        newRow(n.first) << docOf({grid("20", "10", "3", "2", "5", "6", n.second),
                                  grid("20", "10", "3", "2", "100", "6", n.second)},
                                 "400", "300", n.second);
    }
    // The canvas size is kept as text, so it needs escaping like a name. These rows have no usable
    // picture size, and the tests skip the rendering for them.
    newRow("size text 1920\"") << docOf({defaultGrid()}, "1920\"", "1080");
    newRow("size text <1") << docOf({defaultGrid()}, "<1", "<1");
    newRow("size texts empty") << docOf({defaultGrid()}, "", "");
    return docs;
}

void addDocuments()
{
    QTest::addColumn<ExportSnapshot>("doc");
    for (const auto &d : documents())
        QTest::newRow(qPrintable(d.first)) << d.second;
}

// rsvg-convert needs a picture size: canvas size texts that are whole numbers.
bool canvasUsable(const ExportSnapshot &doc)
{
    // Digits only: an empty text, 1920" and <1 all fail here, before canvasSizeAcceptable() is
    // asked about the size itself.
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    return number.match(doc.outH).hasMatch() && number.match(doc.outV).hasMatch()
        && canvasSizeAcceptable(maskInputs(doc));
}

} // namespace

// Runs the XML, SVG and script exports over documents(), lets an outside program check each
// written file, then compares what is read back with areas and calls worked out from the same
// document.
class TestMediaExports : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and removed with the test object. The XML and SVG tests reuse one file
    // name, so each row overwrites the file of the row before.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Golden files of the default document, written by hand.
    void goldenDefault()
    {
        const ExportSnapshot doc = docOf({defaultGrid()});
        QCOMPARE(resolumeScreenSetup(doc), QString::fromUtf8(readBytes(QFINDTESTDATA("data/default.xml"))));
        // By the rule in colours(), the three numbers give 25, 127 and 229, so the single polygon
        // is filled with #197FE5.
        QCOMPARE(svgOutline(doc, fixedRandom({0.1, 0.5, 0.9})),
                 QString::fromUtf8(readBytes(QFINDTESTDATA("data/default.svg"))));
        ScriptSettings s;
        s.randomColours = false;
        s.withGrids = true;
        s.includeGrids = true;
        const ScriptExport script = afterEffectsScript(doc, s, fixedRandom({0.5}));
        QString golden = QString::fromUtf8(readBytes(QFINDTESTDATA("data/default.jsx")));
        // The stored script carries a fixed address, which is exchanged for the one the program
        // currently uses, so that a change of address does not fail the comparison.
        golden.replace(QStringLiteral("https://www.nembrook.example"), makerAddress());
        QCOMPARE(script.text, golden);
        // The order is that of the imports in the script: grids, mask, cursor. With an empty
        // canvas name the blank before the size remains, as in "Canvas-Mask- 1920x1080.png".
        QCOMPARE(script.pictureNames, QStringList({"Grid-Screen One-1260x672.png", "Canvas-Mask- 1920x1080.png",
                                                   "Canvas-Cursor- 1920x1080.png"}));
    }

    void lineEnd()
    {
        const ExportSnapshot doc = docOf({defaultGrid()});
        const QString crlf = resolumeScreenSetup(doc, QStringLiteral("\r\n"));
        // The text closes with a plain LF of its own and then the line end that was asked for,
        // hence \n followed by \r\n.
        QVERIFY(crlf.endsWith(QStringLiteral("</XmlState>\n\r\n")));
        // With each CR removed the text must equal the default one, so the line end is the only
        // thing the argument may change.
        QCOMPARE(QString(crlf).remove(QLatin1Char('\r')), resolumeScreenSetup(doc));
        ScriptSettings s;
        QVERIFY(afterEffectsScript(doc, s, fixedRandom({0.5}), "\r\n").text.endsWith("  app.endUndoGroup();\n}\r\n"));
    }

    void colours()
    {
        // trunc(rnd x 255): 0 .. 254, two hex digits each.
        const ExportSnapshot doc = docOf({defaultGrid(), defaultGrid()});
        // Each polygon takes three numbers. The first takes 0.0, 10.5/255 and 0.99999, which
        // become 0, 10 and 254, or 00 0A FE; the second takes 0.5, 0.2 and 0.3, which become 127,
        // 51 and 76, or 7F 33 4C.
        const QString svg = svgOutline(doc, fixedRandom({0.0, 10.5 / 255, 0.99999, 0.5, 0.2, 0.3}));
        QVERIFY(svg.contains("fill=\"#000AFE\""));
        QVERIFY(svg.contains("fill=\"#7F334C\""));
        ScriptSettings s;
        s.randomColours = true;
        const QString jsx = afterEffectsScript(doc, s, fixedRandom({0.99999, 0.0, 0.5})).text;
        // The source holds three numbers and starts over for the second grid, so both solids get
        // the same colour and the count is two.
        QCOMPARE(jsx.count("addSolid([254/255,0/255,127/255]"), 2);
        s.randomColours = false;
        // With random colours off the source must not show: its 0.1 would give 25/255, but both
        // solids have to be the fixed 127/255 grey.
        QCOMPARE(afterEffectsScript(doc, s, fixedRandom({0.1})).text.count("addSolid([127/255,127/255,127/255]"), 2);
    }

    void suggestedNames()
    {
        QCOMPARE(scriptFileName(""), "AE script - .jsx");
        QCOMPARE(resolumeFileName("Main"), "Resolume Export - Main.xml");
        // Slashes and the line break are dropped, so a canvas name cannot lead the suggestion into
        // another folder. The dots stay.
        QCOMPARE(svgFileName("../a/b\n"), "SVG Export - ..ab.svg");
    }

    void screenSetup_data() { addDocuments(); }
    void screenSetup()
    {
        QFETCH(ExportSnapshot, doc);
        const QString text = resolumeScreenSetup(doc);
        const QString path = m_dir.filePath(QStringLiteral("setup.xml"));
        QVERIFY(writeBytes(path, text.toUtf8()));
        // A second parser reads the file from disk, so a mistake that the Qt reader lets pass can
        // still be caught.
        const ToolRun lint = runTool(TESSALY_XMLLINT, {"--noout", path});
        QVERIFY2(lint.ok, lint.err.constData());

        const ScreenSetup setup = readScreenSetup(text);
        QVERIFY2(setup.error.isEmpty(), qPrintable(setup.error));
        // The sizes must come back exactly as typed, even 1920" or an empty text, because the
        // export carries them as text and not as numbers.
        QCOMPARE(setup.deviceWidth, doc.outH);
        QCOMPARE(setup.deviceHeight, doc.outV);
        QCOMPARE(setup.slices.size(), doc.grids.size());
        const QImage mask = composeMask(maskInputs(doc));
        for (qsizetype i = 0; i < doc.grids.size(); ++i) {
            const Slice &slice = setup.slices[i];
            const ExportArea a = exportArea(doc.grids[i]);
            // Compared with the name as XML can carry it: a name holding U+0001 cannot be read
            // back as it was typed.
            QCOMPARE(slice.name, xmlReadable(doc.grids[i].name()));
            // Clockwise from the top left. The right and bottom values are one past the last pixel
            // of the area.
            const QList<QPoint> corners{QPoint(a.x, a.y), QPoint(a.right(), a.y), QPoint(a.right(), a.bottom()),
                                        QPoint(a.x, a.bottom())};
            QCOMPARE(slice.input, corners);
            QCOMPARE(slice.output, corners);
            QCOMPARE(slice.lattice.size(), 16);
            // The steps are whole pixels and the last column and row sit on the edge, so any
            // remainder goes into the last interval. A width of 100 at x 10 gives a step of 33 and
            // columns at 10, 43, 76 and 110.
            const int dx = int(a.width / 3), dy = int(a.height / 3);
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    const QPoint p = slice.lattice[r * 4 + c];
                    QCOMPARE(p.x(), c == 3 ? int(a.right()) : int(a.x) + c * dx);
                    QCOMPARE(p.y(), r == 3 ? int(a.bottom()) : int(a.y) + r * dy);
                }
            }
            // A document whose size texts give no mask has a null image here. For the others the
            // hole in the mask must match the exported area, so that the files fit together.
            if (!mask.isNull()) {
                QString why;
                QVERIFY2(isMaskHole(mask, a, &why), qPrintable(why));
            }
        }
    }

    void outline_data() { addDocuments(); }
    void outline()
    {
        QFETCH(ExportSnapshot, doc);
        const QString text = svgOutline(doc, seededUnitRandom(7));
        const QString path = m_dir.filePath(QStringLiteral("outline.svg"));
        QVERIFY(writeBytes(path, text.toUtf8()));
        const ToolRun lint = runTool(TESSALY_XMLLINT, {"--noout", path});
        QVERIFY2(lint.ok, lint.err.constData());

        const Outline outline = readOutline(text);
        QVERIFY2(outline.error.isEmpty(), qPrintable(outline.error));
        QCOMPARE(outline.width, doc.outH);
        QCOMPARE(outline.height, doc.outV);
        QCOMPARE(outline.viewBox, "0 0 " + doc.outH + " " + doc.outV);
        QCOMPARE(outline.polygons.size(), doc.grids.size());
        const QImage mask = composeMask(maskInputs(doc));
        // The colour is random, so only its form is checked: # and six upper-case hex digits.
        static const QRegularExpression fillForm(QStringLiteral("^#[0-9A-F]{6}$"));
        for (qsizetype i = 0; i < doc.grids.size(); ++i) {
            const ExportArea a = exportArea(doc.grids[i]);
            QCOMPARE(outline.polygons[i].id, xmlReadable(doc.grids[i].name()));
            QVERIFY(fillForm.match(outline.polygons[i].fill).hasMatch());
            QCOMPARE(outline.polygons[i].points, cornerPoints(a));
            if (!mask.isNull()) {
                QString why;
                QVERIFY2(isMaskHole(mask, a, &why), qPrintable(why));
            }
        }

        // Rendered: each fill one pixel inside every edge, nothing one pixel outside.
        if (!canvasUsable(doc))
            return; // a canvas size text that is no number gives no picture to look at
        const QString png = m_dir.filePath(QStringLiteral("outline.png"));
        const ToolRun render = runTool(TESSALY_RSVG_CONVERT, {"-o", png, path});
        QVERIFY2(render.ok, render.err.constData());
        const QImage picture(png);
        QCOMPARE(picture.size(), QSize(ValInt(doc.outH), ValInt(doc.outV)));
        for (qsizetype i = 0; i < doc.grids.size(); ++i) {
            const ExportArea a = exportArea(doc.grids[i]);
            // Below three pixels there is no pixel that lies one inside both opposite edges. At
            // exactly three, both probes meet on the middle one.
            if (a.width < 3 || a.height < 3)
                continue;
            const QColor fill(outline.polygons[i].fill);
            // Gives no colour for a point off the picture, which happens with negative offsets and
            // with grids larger than the canvas. Such probes are skipped instead of failing.
            auto at = [&](qint64 x, qint64 y) -> std::optional<QColor> {
                if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
                    return std::nullopt;
                return picture.pixelColor(int(x), int(y));
            };
            const qint64 mx = a.x + a.width / 2, my = a.y + a.height / 2;
            // The probes sit at the middle of each edge and leave out the edge pixels. For x 10
            // and width 100 the inside ones are at 11 and 108, and the outside ones at 8 and 111.
            const QList<QPair<qint64, qint64>> inside{{a.x + 1, my}, {a.right() - 2, my}, {mx, a.y + 1},
                                                      {mx, a.bottom() - 2}};
            const QList<QPair<qint64, qint64>> outside{{a.x - 2, my}, {a.right() + 1, my}, {mx, a.y - 2},
                                                       {mx, a.bottom() + 1}};
            for (const auto &p : inside) {
                const auto c = at(p.first, p.second);
                if (c)
                    QCOMPARE(c->rgb(), fill.rgb());
            }
            for (const auto &p : outside) {
                const auto c = at(p.first, p.second);
                if (c)
                    QCOMPARE(c->alpha(), 0);
            }
        }
    }

    // Every document's script, with and without grids: acorn parses them all
    // (one run), node runs them all against the stand-in (one run), and each
    // makes exactly the expected calls.
    void script()
    {
        // Keeps all that belongs to one script until the end, because parser and runner are
        // started once for all files and their results are matched afterwards by position.
        struct Case
        {
            QString name;
            ExportSnapshot doc;
            ScriptSettings settings;
            ScriptExport script;
            QString path;
        };
        QList<Case> cases;
        for (const auto &d : documents()) {
            for (const bool grids : {false, true}) {
                Case c{d.first + (grids ? " (with grids)" : ""), d.second, {}, {}, {}};
                c.settings.frameRate = 30;
                // A negative length is passed on purpose. The expected calls are built from the
                // same settings, so it has to reach the script unchanged.
                c.settings.duration = -5;
                c.settings.randomColours = grids;
                c.settings.withGrids = grids;
                c.settings.includeGrids = grids;
                c.script = afterEffectsScript(c.doc, c.settings, seededUnitRandom(11));
                // The number is the index the case gets when it is appended below, so paths, cases
                // and runs stay in step.
                c.path = m_dir.filePath(QStringLiteral("script-%1.jsx").arg(cases.size()));
                QVERIFY(writeBytes(c.path, c.script.text.toUtf8()));
                cases << c;
            }
        }
        QStringList paths;
        for (const Case &c : cases)
            paths << c.path;
        // After Effects scripts follow ECMAScript 3, so newer syntax has to be refused here.
        const ToolRun parse = runTool(TESSALY_ACORN, QStringList{"--ecma3", "--silent"} + paths);
        QVERIFY2(parse.ok, parse.err.constData());

        QString error;
        const QJsonArray runs = runScripts(paths, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(runs.size(), cases.size());
        for (qsizetype k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k];
            const QJsonArray calls = runs[k].toArray();
            // Seeded like the source that made the script. With another seed, or another order of
            // drawing numbers, the random colours would no longer agree.
            const QJsonArray expected = expectedScriptCalls(c.doc, c.settings, seededUnitRandom(11));
            // Only the common part is compared at first, so that a failure shows the first
            // differing call with its content. The lengths are compared afterwards.
            for (qsizetype i = 0; i < std::min(calls.size(), expected.size()); ++i) {
                QVERIFY2(calls[i] == expected[i],
                         qPrintable(QStringLiteral("%1, call %2: %3\nexpected %4")
                                        .arg(c.name)
                                        .arg(i)
                                        .arg(QString::fromUtf8(QJsonDocument(calls[i].toObject()).toJson()))
                                        .arg(QString::fromUtf8(QJsonDocument(expected[i].toObject()).toJson()))));
            }
            QVERIFY2(calls.size() == expected.size(), qPrintable(c.name));

            QStringList imported;
            // The names the running script really imports must equal pictureNames in content and
            // order, since the window offers the pictures for saving under those names.
            for (const QJsonValue &call : calls) {
                if (call["op"] == "importFile")
                    imported << call["file"].toString();
            }
            QVERIFY2(imported == c.script.pictureNames, qPrintable(c.name));
            QVERIFY2(c.script.text.contains("gridimport") == c.settings.includeGrids, qPrintable(c.name));
        }
    }

    void scriptSizes_data()
    {
        QTest::addColumn<QString>("tileX");
        QTest::addColumn<QString>("cols");
        QTest::addColumn<QString>("compW");
        QTest::newRow("84 x 10.5") << "84" << "10.5" << "882";
        QTest::newRow("84 x 15.5") << "84" << "15.5" << "1302";
        // An empty tile text counts as 0, and the width is raised to 1 because a composition
        // cannot be 0 pixels wide. The next rows reach the same floor from 0.4 and from -12.
        QTest::newRow("empty tile: at least 1") << "" << "15" << "1";
        QTest::newRow("product below 1") << "1" << "0.4" << "1";
        QTest::newRow("negative") << "-3" << "4" << "1";
    }
    void scriptSizes()
    {
        QFETCH(QString, tileX);
        QFETCH(QString, cols);
        QFETCH(QString, compW);
        ScriptSettings s;
        s.withGrids = true;
        const ExportSnapshot doc = docOf({grid(tileX, "10", cols, "1", "", "")});
        const ScriptExport script = afterEffectsScript(doc, s, seededUnitRandom(1));
        // The height is always 10 x 1, so only the width varies. The two lines are matched
        // together, which also fixes their order.
        QVERIFY(script.text.contains("  var compW = " + compW + ";\n  var compH = 10; // comp height\n"));
        QVERIFY(script.text.contains("myPosition.setValue([0,0]);"));
        // A grid without a picture is not imported.
        QCOMPARE(script.pictureNames.size(), compW == "1" ? 0 : 1);
        // In this table a width of 1 marks the rows whose real width is below one pixel. They have
        // no picture and therefore no layer for it, while the composition itself is still made.
        QCOMPARE(script.text.contains("gridlayer"), compW != "1");
    }
};

QTEST_MAIN(TestMediaExports)
#include "tst_mediaexports.moc"

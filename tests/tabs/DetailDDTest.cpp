/*
 * Tests the tree model behind the detail list, along with its text helpers and the tick box
 * mapping. The model is loaded with reloadData, then filtered by searchFiles and ordered by
 * sortDetailData, both of which act on the top level and leave children alone. It shares its nodes
 * with the catalogue and does not copy them, so a tick set on a node is visible at once, and a
 * node list that shrinks must not be read past its end. Box clicks are passed to the owner as a
 * request and do not change the node.
 */
#include "engine/ModuleInfo.h"
#include "tabs/DetailDD.h"
#include "tabs/TickBox.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <chrono>

using engine::FolderInfo;
using engine::FolderInfoPtr;
using tabs::DetailDD;

namespace {

// Builds a node dated on the given day of January 2024. Having children is what makes it a folder.
FolderInfoPtr node(std::int64_t findex, std::string name, std::int64_t size, int day = 1,
                   std::vector<FolderInfoPtr> children = {}, engine::CheckState checked = 0) {
    using namespace std::chrono;
    // Fields in braces are evaluated in order, so the icon and isFolder read `children` before the
    // later line moves it away. Moving it earlier would turn each folder into a file.
    return FolderInfo::make({.findex = findex,
                             .name = name,
                             .icon = children.empty() ? platform::Icon::file() : platform::Icon::folder(),
                             .size = size,
                             .isFolder = !children.empty(),
                             .date = engine::Date(sys_days(2024y / 1 / day)),
                             .url = "/home/u/" + name,
                             .children = std::move(children),
                             .checked = checked});
}

// Catalogue order: Music, Documents (two children, one named "doc notes"), My Doc.txt, Zeta, alpha.
std::vector<FolderInfoPtr> fixture() {
    // Sizes, days and names are chosen so that sorting by size, date or name gives orders that
    // differ from each other and from the catalogue. Folder sizes are the sums of their children,
    // for example 300 + 200 = 500. Each call makes new nodes.
    return {node(0, "Music", 500, 3, {node(0, "docs.mp3", 300), node(1, "b.mp3", 200)}),
            node(1, "Documents", 900, 1, {node(0, "doc notes", 400), node(1, "x", 500)}), node(2, "My Doc.txt", 100, 5),
            node(3, "Zeta", 300, 2), node(4, "alpha", 700, 4)};
}

// Reads through the model's indexes, so the result is what a view would list, after search and
// sort.
std::vector<std::string> topNames(const DetailDD& dd) {
    std::vector<std::string> out;
    for (int r = 0; r < dd.rowCount(); ++r) out.push_back(dd.index(r, 0).data().toString().toStdString());
    return out;
}

class DetailModel : public ::testing::Test {
protected:
    // Members are built in declaration order, so the model exists before the tester attaches to
    // it, and the tester goes first at the end.
    DetailModel() : dd(fixture()), tester(&dd, QAbstractItemModelTester::FailureReportingMode::Fatal) {}
    DetailDD dd;
    QAbstractItemModelTester tester;
};

TEST_F(DetailModel, ShowsNothingUntilLoadedThenCatalogueOrder) {
    // The files given to the constructor are not listed until reloadData.
    EXPECT_EQ(dd.rowCount(), 0);
    dd.reloadData(fixture());
    EXPECT_EQ(topNames(dd), (std::vector<std::string>{"Music", "Documents", "My Doc.txt", "Zeta", "alpha"}));
    EXPECT_EQ(dd.rowCount(dd.index(1, 0)), 2);
    EXPECT_EQ(dd.rowCount(dd.index(2, 0)), 0);
    EXPECT_EQ(dd.rowCount(dd.index(1, 1)), 0);  // only the first column has children
    const QModelIndex child = dd.index(1, 0, dd.index(1, 0));
    EXPECT_EQ(child.data().toString(), "x");
    // The way back up must give the same index as the way down, or a view would lose its place in
    // the tree.
    EXPECT_EQ(child.parent(), dd.index(1, 0));
    EXPECT_EQ(dd.rowCount(child), 0);
}

TEST_F(DetailModel, SharesTheCatalogueNodes) {
    auto files = fixture();
    dd.reloadData(files);
    // Compares addresses, which proves that the row stands for the catalogue's own node and not
    // for a copy.
    EXPECT_EQ(dd.nodeAt(dd.index(3, 0)), files[3].get());
    // A cell in another column and one level down still leads to the node of its row.
    EXPECT_EQ(dd.nodeAt(dd.index(0, 2, dd.index(1, 0))), files[1]->children[0].get());
    files[3]->checked = 1;  // the engine ticks the node; the row reads it at once
    EXPECT_EQ(dd.index(3, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(DetailModel, EveryCellAnswersTextIconAndTick) {
    dd.reloadData(fixture());
    const QModelIndex row = dd.index(1, 0);
    EXPECT_EQ(row.siblingAtColumn(DetailDD::NameColumn).data().toString(), "Documents");
    EXPECT_EQ(row.siblingAtColumn(DetailDD::SizeColumn).data().toString(), "900 bytes");
    // Ten characters of date, one space and five of time make 16.
    EXPECT_EQ(row.siblingAtColumn(DetailDD::DateColumn).data().toString().size(), 16);  // yyyy-MM-dd HH:mm
    EXPECT_EQ(row.siblingAtColumn(DetailDD::PathColumn).data().toString(), "/home/u/Documents");
    EXPECT_FALSE(row.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(row.flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(row.data(Qt::SizeHintRole).toSize().height(), 46);
}

TEST_F(DetailModel, MixedNodeReadsPartiallyChecked) {
    auto files = fixture();
    // The three states are set on neighbouring rows, and the third keeps the default 0.
    files[0]->checked = -1;
    files[1]->checked = 1;
    dd.reloadData(files);
    EXPECT_EQ(dd.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_EQ(dd.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(dd.index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(DetailModel, SearchKeepsMatchingTopLevelInCatalogueOrder) {
    dd.reloadData(fixture());
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"doc", {"Documents", "My Doc.txt"}},  // Music's child "docs.mp3" does not keep Music
        {"DOC", {"Documents", "My Doc.txt"}},
        {"", {"Music", "Documents", "My Doc.txt", "Zeta", "alpha"}},
        {"nothing", {}},
    };
    for (const auto& [text, expected] : cases) {
        // Each search starts from the full list and not from the last result: the empty text
        // brings back all five rows after "DOC" had left two.
        dd.searchFiles(text);
        EXPECT_EQ(topNames(dd), expected) << text;
    }
    dd.searchFiles("doc");
    EXPECT_EQ(dd.rowCount(dd.index(0, 0)), 2);  // a match shows all its children
}

TEST_F(DetailModel, SearchSurvivesReloadAndDropsSort) {
    dd.reloadData(fixture());
    // Only Zeta and alpha contain an "a".
    dd.searchFiles("a");
    dd.sortDetailData("descending", "size");
    // Sizes 700 and 300 put alpha first. After the reload the catalogue order returns, with Zeta
    // ahead, while the filter stays.
    EXPECT_EQ(topNames(dd), (std::vector<std::string>{"alpha", "Zeta"}));
    dd.reloadData(fixture());
    EXPECT_EQ(dd.keywords(), "a");
    EXPECT_EQ(topNames(dd), (std::vector<std::string>{"Zeta", "alpha"}));
}

TEST_F(DetailModel, SearchDecodesNamesThatAreNotUtf8) {
    auto files = fixture();
    files.push_back(node(5, "caf\xe9 Doc", 1));  // Latin-1 bytes
    files.push_back(node(6, "Caf\xc3\xa9", 1));  // UTF-8
    dd.reloadData(files);
    // The search text ends in a capital É and the name in a small é, so case is ignored beyond
    // ASCII too. The name with the Latin-1 byte does not match.
    dd.searchFiles(QString::fromUtf8("CAF\xc3\x89"));
    EXPECT_EQ(topNames(dd), (std::vector<std::string>{"Caf\xc3\xa9"}));
    dd.searchFiles("doc");
    // Documents, My Doc.txt and the added Latin-1 name, which is row 2 because it stands last in
    // the catalogue.
    EXPECT_EQ(dd.rowCount(), 3);
    EXPECT_FALSE(dd.index(2, DetailDD::PathColumn).data().toString().isEmpty());  // shown, not dropped
}

TEST_F(DetailModel, SortsTopLevelOnly) {
    dd.reloadData(fixture());
    // Every case sorts the result of the one before it, so an expected order has to come from the
    // key alone.
    const std::tuple<const char*, const char*, std::vector<std::string>> cases[] = {
        {"descending", "size", {"Documents", "alpha", "Music", "Zeta", "My Doc.txt"}},
        {"ascending", "size", {"My Doc.txt", "Zeta", "Music", "alpha", "Documents"}},
        {"ascending", "name", {"Documents", "Music", "My Doc.txt", "Zeta", "alpha"}},  // bytes: Z < a
        {"descending", "date", {"My Doc.txt", "alpha", "Music", "Zeta", "Documents"}},
        {"sideways", "date", {"My Doc.txt", "alpha", "Music", "Zeta", "Documents"}},  // other texts: descending
    };
    for (const auto& [direction, key, expected] : cases) {
        dd.sortDetailData(direction, key);
        EXPECT_EQ(topNames(dd), expected) << direction << " " << key;
    }
    // The rows stay as the last case left them, which puts Documents at row 4 below.
    dd.sortDetailData("ascending", "colour");  // unknown key: unchanged
    EXPECT_EQ(topNames(dd), (std::vector<std::string>{"My Doc.txt", "alpha", "Music", "Zeta", "Documents"}));
    const QModelIndex documents = dd.index(4, 0);
    EXPECT_EQ(dd.index(0, 0, documents).data().toString(), "doc notes");  // children keep their order
}

TEST_F(DetailModel, SortKeepsRememberedRowsOnTheirNodes) {
    dd.reloadData(fixture());
    // Views keep selections and open folders as persistent indexes. A sort has to move these along
    // with the nodes, or they would point at whichever node took over the row.
    QPersistentModelIndex alpha(dd.index(4, 0));
    QPersistentModelIndex child(dd.index(1, 0, dd.index(1, 0)));
    // Ascending size moves alpha from row 4 to row 3 and Documents from row 1 to row 4, so both
    // remembered rows really change.
    dd.sortDetailData("ascending", "size");
    EXPECT_EQ(alpha.data().toString(), "alpha");
    EXPECT_EQ(child.data().toString(), "x");
    EXPECT_EQ(child.parent().data().toString(), "Documents");
}

TEST_F(DetailModel, BoxClicksGoToTheOwnerNotTheNode) {
    auto files = fixture();
    dd.reloadData(files);
    std::vector<std::pair<engine::FolderInfo*, engine::CheckState>> asked;
    // The index is turned into its node at once, while it is still valid.
    dd.setOnCheck([&](const QModelIndex& index, engine::CheckState s) { asked.emplace_back(dd.nodeAt(index), s); });
    EXPECT_TRUE(dd.setData(dd.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(dd.setData(dd.index(0, 0, dd.index(1, 0)), Qt::PartiallyChecked, Qt::CheckStateRole));
    // Column 1 has no box, so the request is refused and the callback is not called.
    EXPECT_FALSE(dd.setData(dd.index(2, 1), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(files[2].get(), engine::CheckState(1)));
    EXPECT_EQ(asked[1], std::make_pair(files[1]->children[0].get(), engine::CheckState(1)));  // mixed asks on
    // The accepted request left the node as it was, because applying it is the owner's task.
    EXPECT_EQ(files[2]->checked, 0);

    dd.setTicksEnabled(false);
    EXPECT_FALSE(dd.index(2, 0).flags() & Qt::ItemIsUserCheckable);
    // Refused even when called directly, not merely hidden by the missing flag.
    EXPECT_FALSE(dd.setData(dd.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(DetailModel, ChildrenShortenedUnderTheOutlineReadAsNoNode) {
    auto files = fixture();
    dd.reloadData(files);
    // Taken while Documents still has two children, so it points at child 1.
    const QModelIndex last = dd.index(1, 0, dd.index(1, 0));
    // The model shares this node and gets no signal. One child is left, so position 1 is past the
    // end and must read as no node.
    files[1]->children.erase(files[1]->children.end() - 1);  // the clean's update, before the reload
    EXPECT_EQ(dd.nodeAt(last), nullptr);
    EXPECT_FALSE(last.data().isValid());
}

// A tool tip that looks like markup is shown as rich text; a path must read as written.
TEST(DetailTexts, ToolTipsShowPathsAsWritten) {
    // A plain name, a tag, an image tag, an entity and a doctype: different ways for a path to be
    // taken for markup, or changed by escaping it twice.
    for (const std::string name : {"notes.txt", "<b>big</b>", "<img src=x.png>", "a&lt;b", "<!doctype html>x"}) {
        SCOPED_TRACE(name);
        DetailDD dd({node(0, name, 1)});
        dd.reloadData({node(0, name, 1)});
        const QString path = QString::fromStdString("/home/u/" + name);
        for (int column : {int(DetailDD::NameColumn), int(DetailDD::PathColumn)}) {
            const QString tip = dd.index(0, column).data(Qt::ToolTipRole).toString();
            QString shown = tip;
            // Uses the same guess by which Qt picks rich text for a tool tip. If it says rich, the
            // text is rendered first, so the comparison is with what the user would see.
            if (Qt::mightBeRichText(tip)) {
                QTextDocument doc;
                doc.setHtml(tip);
                shown = doc.toPlainText();
            }
            EXPECT_EQ(shown.toStdString(), path.toStdString());
        }
    }
}

TEST(DetailTexts, DatesAndNames) {
    // The distant past stands for "no date" and shows as an empty cell.
    EXPECT_EQ(DetailDD::dateText(engine::kDistantPast), "");
    const auto when = engine::Date(std::chrono::sys_days(std::chrono::year(2024) / 3 / 9)) + std::chrono::hours(12);
    // Noon on the 9th stays in March in whichever time zone it is shown.
    EXPECT_TRUE(DetailDD::dateText(when).startsWith("2024-03-"));
    EXPECT_EQ(DetailDD::decodedName("plain"), "plain");
    // These two bytes can never be valid UTF-8, and the name must still come out as something
    // readable in a row.
    EXPECT_FALSE(DetailDD::decodedName("\xff\xfe").isEmpty());
}

TEST(TickBoxMapping, BothWaysAndTheClickCycle) {
    const std::pair<engine::CheckState, Qt::CheckState> pairs[] = {
        {1, Qt::Checked}, {0, Qt::Unchecked}, {-1, Qt::PartiallyChecked}};
    for (const auto& [ours, qt] : pairs) {
        EXPECT_EQ(tabs::TickBox::toQt(ours), qt);
        EXPECT_EQ(tabs::TickBox::fromQt(qt), ours);
    }
    // The cycle never yields -1: the mixed state comes from children and not from a click.
    EXPECT_EQ(tabs::TickBox::stateAfterClick(0), 1);
    EXPECT_EQ(tabs::TickBox::stateAfterClick(-1), 1);
    EXPECT_EQ(tabs::TickBox::stateAfterClick(1), 0);
}

}  // namespace

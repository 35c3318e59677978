#include "testsupport.h"
class TestTreeModel : public QObject { Q_OBJECT };
VEMLARIX_TEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"

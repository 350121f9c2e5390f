// The help window's text: what the window does and how, by keyboard as well as by mouse.

#include "help_window.h"

// Returns a string literal, which lives as long as the program: the caller neither frees nor
// changes it. MakeHelpWindow decodes it with fromUtf8, so its bytes must be UTF-8. Nothing ties
// the text to the code it describes, so changes have to be carried over by hand: Alt+A comes from
// the "(&A)" in the About button's caption, Ctrl+Tab from CtrlTabFilter, and typing, F2, double
// click, Insert, Ctrl+Delete and Down on the last row are what AccessGrid::IsChangeAttempt looks
// for.
const char* HelpHtml()
{
    // The raw string ends at the closing parenthesis followed by html and a quote, so quotes such
    // as those in border="1" need no escaping, and a backslash would show as it is. Line breaks in
    // the source count as white space in HTML; a new line on the page needs a tag such as p, li or
    // tr. A literal "<" or "&" in the text has to be written as an entity. The text goes to
    // setHtml without passing through arg(), so a percent sign has no special meaning here.
    return R"html(
<h2>roadfinder：道路路徑搜尋</h2>
<p>這個視窗在六條道路的固定路網中找出路徑。選擇<b>起點</b>與<b>目的地</b>，選擇三種準則之一，
按下<b>顯示</b>：「行經之路徑」顯示「從A－＞B－＞C」，「總距離」顯示它的總和。<b>清除</b>清空這兩個方塊。
左邊的圖畫出路網：選了起點之後，起點以綠色標出，可到達的目的地加上底色；按下顯示之後，路徑以藍色
（車流量準則為橙色）畫出。</p>

<h3>三種準則</h3>
<ul>
<li><b>最佳路徑長度</b>：所有通往目的地的路徑中，總長度最短的一條。</li>
<li><b>考慮車流量之最短路徑</b>：每個岔路都走較短的連結；沒有到達目的地時，回到第一個岔路走另一條。</li>
<li><b>依時性虛擬最短路徑</b>：所有通往目的地的路徑中，總時間（長度 ÷ 速度）最短的一條。</li>
</ul>

<h3>按鍵</h3>
<table border="1" cellpadding="3" cellspacing="0">
<tr><th>按鍵</th><th>作用</th></tr>
<tr><td>F1</td><td>開啟這份說明；在說明中按 Alt+A 開啟「關於 roadfinder」，Esc 關閉說明</td></tr>
<tr><td>Ctrl+O</td><td>開啟另一個道路資料庫（也可以把檔案拖放到視窗上）；選檔視窗從上次的資料夾開始，
「最近開啟」列出最近開啟過的資料庫</td></tr>
<tr><td>F5</td><td>從資料表重新讀入路網：表格中尚未寫入的修改先寫入，起點與目的地的選擇會清除。
讀不進來的資料表會說明原因，路網維持原狀</td></tr>
<tr><td>Tab、Shift+Tab</td><td>下一個或上一個控制項</td></tr>
<tr><td>下、上（起點、目的地）</td><td>選擇清單中的下一條或上一條道路；Alt+下 打開清單</td></tr>
<tr><td>左、右（準則）</td><td>選擇上一個或下一個準則</td></tr>
<tr><td>Enter 或空白鍵</td><td>按下有焦點的按鈕</td></tr>
<tr><td>Ctrl+Tab、Ctrl+Shift+Tab</td><td>離開表格（或行經之路徑）到下一個或上一個控制項</td></tr>
</table>

<h3>表格</h3>
<p>右下方的表格顯示道路資料庫的資料表「1」，可以直接修改。在儲存格中輸入，離開那一列時，
那一列就寫入資料庫。路網（清單與圖）使用啟動時讀入的資料，按 F5 即可讀入修改後的資料表。</p>
<table border="1" cellpadding="3" cellspacing="0">
<tr><th>按鍵或選單</th><th>作用</th></tr>
<tr><td>方向鍵、Tab、Page Up/Down、Home、End</td><td>在儲存格之間移動</td></tr>
<tr><td>直接輸入、F2、按兩下</td><td>編輯儲存格；Enter 結束編輯，Esc 取回原來的內容</td></tr>
<tr><td>Insert、在最後一列按下、右鍵「新增」</td><td>在最後加入一列</td></tr>
<tr><td>Ctrl+Delete、右鍵「刪除」</td><td>詢問之後刪除目前這一列</td></tr>
<tr><td>Ctrl+Z、右鍵「復原」</td><td>復原上一步（見下方「復原」）</td></tr>
<tr><td>Ctrl+Y 或 Ctrl+Shift+Z、右鍵「取消復原」</td><td>重做剛才復原的那一步</td></tr>
<tr><td>Ctrl+C、右鍵「複製」</td><td>複製選取的儲存格（或整列），可以直接貼到試算表</td></tr>
<tr><td>Ctrl+Shift+C、右鍵「複製（含標題）」</td><td>同上，第一行是欄位名稱</td></tr>
<tr><td>Ctrl+V、右鍵「貼上」</td><td>從目前的儲存格開始貼上從試算表或表格複製的一塊資料</td></tr>
<tr><td>右鍵「匯出 CSV…」</td><td>把整個資料表存成 CSV 檔（UTF-8，第一行是欄位名稱），試算表可以開啟</td></tr>
<tr><td>右鍵「匯入 CSV…」</td><td>把 CSV 檔的資料列加在最後或取代全部；只要有一列放不進去，什麼都不寫入，並說明是哪一行哪一欄</td></tr>
<tr><td>按列首或欄名</td><td>選取整列或整欄；加 Shift 選取一段範圍，加 Ctrl 多選</td></tr>
<tr><td>選單鍵</td><td>目前這一列的右鍵選單</td></tr>
</table>
<p>複製的內容以 Tab 分隔欄位、以換行分隔各列，試算表讀得懂；含有 Tab、換行或引號的值會加上引號。
貼上的資料超過最後一列時會新增列。每一格都像輸入時一樣檢查：只要有一格放不進去，整塊資料都不會寫入，
並說明是第幾筆的哪一個欄位。
<p>數字依系統的地區設定輸入與顯示。欄位容納不了的值會被拒絕並說明原因。
還沒寫入的列，列首顯示「！」。Access 檔案、唯讀的檔案，以及無法分辨各列的資料表，表格是唯讀的，
第一次嘗試修改時會說明原因。</p>

<h3>復原</h3>
<p>正在編輯的儲存格，按 Esc 取回原來的內容。Ctrl+Z 復原上一步：修改的一格、新增的一列、刪除的一列，
或一次貼上的整塊資料；Ctrl+Y（或 Ctrl+Shift+Z）取消復原。還沒寫入資料庫的值，復原只是把它取回。
已經寫入的修改，復原會再寫入一次，並且和一般的修改一樣先檢查：如果其他程式已經改了那一列，不會覆寫，
而是並列顯示兩個值讓您決定。復原新增的列會刪除那一列；復原刪除會把那一列的值新增為新的一列。
開啟另一個資料庫或按 F5 重新載入之後，之前的步驟就不能再復原。</p>

<h3>與其他程式共用</h3>
<p>另一個視窗、sqlite3 或其他程式可以同時使用同一個 SQLite 檔案。視窗閒置時不鎖住檔案，
並在其他程式寫入之後顯示新的內容。寫入前會檢查那一列仍是視窗讀到的內容：如果其他程式已經改了它，
不會寫入，而是並列顯示兩個值，讓您決定保留哪一個。</p>
<p>多人共同編輯的資料表可以放在 PostgreSQL 伺服器上，以 libpq 的網址開啟，例如
<code>roadfinder --db postgresql://alice@roads.example.org/traffic</code>。密碼不寫在網址中，
而是來自 PGPASSWORD、~/.pgpass 或服務檔。其他使用者的修改會在一秒之內出現在表格中；
連線中斷時，尚未寫入的列保留標記，重新連線後再寫入，輸入的內容不會遺失。</p>

<h3>命令列</h3>
<p><code>roadfinder [--db PATH | PATH]</code>：開啟指定的資料庫。Qt 的標準選項（例如
<code>-style fusion</code>、<code>-reverse</code>、<code>-platform xcb</code>）交給 Qt 處理。
<code>roadfinder --help</code> 列出所有選項。沒有視窗的查詢請使用 <code>roadfinder-cli</code>。</p>

<h3>記住的設定</h3>
<p>視窗記住您移動後的位置（不在任何螢幕上的位置不會還原）、上次開啟資料庫的資料夾、最近開啟的資料庫，以及每個資料庫在表格中的欄寬，
存放在 ~/.config/roadfinder/roadfinder.conf。視窗一開始的狀態（空白的起點與目的地、第一個準則）不會被記住。</p>
)html";
}

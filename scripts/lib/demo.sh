# The embedded default beside the built program: a SQLite database with demo data, an
# SMS.ini pointing at it, and modem-sim on COM1 through modem.ini. Sourced by scripts/run.

# Prepares what is missing in the program directory $1.
kelmor_demo_prepare() {
    local bin=$1 demo="$1/demo-modem"
    if [ ! -e "$bin/sms.db" ]; then
        echo "Creating the demo database $bin/sms.db"
        sqlite3 "$bin/sms.db" < "$kelmor_root/data/schema/sqlite.sql"
        sqlite3 "$bin/sms.db" < "$kelmor_root/data/demo/main.sql"
    fi
    if [ ! -e "$bin/external.db" ]; then
        sqlite3 "$bin/external.db" < "$kelmor_root/data/demo/external.sql"
    fi
    if [ ! -e "$bin/SMS.ini" ]; then
        echo "Writing $bin/SMS.ini"
        cat > "$bin/SMS.ini" <<INI
[Option]
; Connection strings: see README.md.
AdoConn=Provider=SQLite;Data Source=sms.db
OutConn=Provider=SQLite;Data Source=external.db
DatabaseType=2
Port=10
Buad=115200
ClearInfoLineCount=1000
IsUse=1
strSQL=select * from SfData where js=0
SendCode=13800000000
INI
    fi
    if [ ! -d "$demo" ]; then
        mkdir -p "$demo/inbox"
        printf '13912345678\n\n收到，谢谢！\n' > "$demo/inbox/.reply1" && mv "$demo/inbox/.reply1" "$demo/inbox/reply1"
        printf '13698765432\n\n好的，明天九点见。会议室在几楼？\n' > "$demo/inbox/.reply2" \
            && mv "$demo/inbox/.reply2" "$demo/inbox/reply2"
    fi
    if [ ! -e "$bin/modem.ini" ]; then
        printf '[Ports]\n; The simulated modem of the demo; map real modems as README.md says.\nCOM1=%s\n' \
            "$demo/modem.tty" > "$bin/modem.ini"
    fi
}

# Starts the simulated modem when modem.ini still names it; it ends with this process.
kelmor_demo_start_modem() {
    local bin=$1 demo="$1/demo-modem"
    grep -qF "$demo/modem.tty" "$bin/modem.ini" 2>/dev/null || return 0
    "$bin/modem-sim" --link "$demo/modem.tty" --inbox "$demo/inbox" --sent-log "$demo/sent.jsonl" \
        --manufacturer "WAVECOM MODEM" --model "MULTIBAND 900E 1800" --exit-with-parent &
    local i
    for i in $(seq 1 50); do
        [ -e "$demo/modem.tty" ] && break
        sleep 0.1
    done
    echo "Simulated modem on COM1 ($demo/modem.tty); what it sends goes to $demo/sent.jsonl"
}

{ Texts of any units compared inside loops of integer work: the elements of
  arrays of texts (Variant, OleStr and String arrays) against a text kept in
  a variable the loop only compares (a key looked up by binary search and by
  a linear search), two elements against each other, and texts beside
  numbers (a text that reads as a number compares as that number, one that
  reads as none raises as it stands). Texts order by their units: 'w1'
  before 'w10' before 'w9', 'Z' before 'a', '' before everything, long ones
  past their first eight units. }

function Item(i: Integer): string;
begin
  case i of
    0: Result := '';
    1: Result := 'Z';
    2: Result := 'a';
    3: Result := 'abcdefghij';
    4: Result := 'abcdefghik';
    5: Result := 'w1';
    6: Result := 'w10';
    7: Result := 'w100';
    8: Result := 'w9';
    9: Result := 'zz';
    10: Result := Chr(233);
  else
    Result := Chr(233) + Chr(233);
  end;
end;

function Key(i: Integer): string;
begin
  case i of
    0: Result := '';
    1: Result := 'Z';
    2: Result := 'a';
    3: Result := 'abcdefghij';
    4: Result := 'abcdefghii';
    5: Result := 'w1';
    6: Result := 'w11';
    7: Result := 'w9';
    8: Result := Chr(233) + Chr(233);
  else
    Result := '~';
  end;
end;

function Words(kind: Integer): Variant;
var t: Variant; i: Integer;
begin
  t := VarArrayCreate([1, 12], kind);
  for i := 0 to 11 do
    t[i + 1] := Item(i);
  Result := t;
end;

{ Where key stands in the sorted words, and whether it is there. }
function Find(t: Variant; key: string): string;
var lo, hi, mid, found, steps: Integer;
begin
  lo := 1;
  hi := 12;
  found := -1;
  steps := 0;
  while lo <= hi do
  begin
    mid := (lo + hi) div 2;
    steps := steps + 1;
    if t[mid] = key then
    begin
      found := mid;
      Break;
    end;
    if t[mid] < key then lo := mid + 1 else hi := mid - 1;
  end;
  Result := IntToStr(found) + '/' + IntToStr(lo) + '/' + IntToStr(steps);
end;

{ The first word at or past key, by a linear search; and how many words
  compare with it each way. }
function Scan(t: Variant; key: Variant): string;
var i, below, same, above, first: Integer;
begin
  below := 0;
  same := 0;
  above := 0;
  first := 0;
  for i := 1 to 12 do
  begin
    if t[i] < key then below := below + 1;
    if t[i] = key then same := same + 1;
    if key < t[i] then above := above + 1;
    if (first = 0) and (t[i] >= key) then first := i;
  end;
  i := 1;
  while (i <= 12) and (t[i] <> key) do
    i := i + 1;
  Result := IntToStr(below) + ' ' + IntToStr(same) + ' ' + IntToStr(above) + ' ' + IntToStr(first) + ' '
            + IntToStr(i);
end;

{ Neighbours compared with each other: how many pairs are in order. }
function Ordered(t: Variant): string;
var i, n, e: Integer;
begin
  n := 0;
  e := 0;
  for i := 1 to 11 do
  begin
    if t[i] <= t[i + 1] then n := n + 1;
    if t[i] <> t[i + 1] then e := e + 1;
  end;
  Result := IntToStr(n) + ' ' + IntToStr(e);
end;

procedure Keys(kind: Integer);
var t: Variant; k: Integer; line: string;
begin
  t := Words(kind);
  line := IntToStr(kind) + ':';
  for k := 0 to 9 do
    line := line + ' ' + Find(t, Key(k));
  WriteLn(line);
  line := IntToStr(kind) + ':';
  for k := 0 to 9 do
    line := line + ' [' + Scan(t, Key(k)) + ']';
  WriteLn(line + ' ordered ' + Ordered(t));
end;

{ Texts beside numbers: a text that reads as a number compares as it (an
  element against a number held in a variable, a key text against number
  elements), one that reads as none raises at its place. }
procedure Numbers(kind: Integer);
var t, n: Variant; i, below, at: Integer; limit: Double; key, line: string;
begin
  t := VarArrayCreate([0, 5], kind);
  t[0] := '12.5';
  t[1] := '-3';
  t[2] := '100';
  t[3] := '7';
  t[4] := ' 8';
  t[5] := 'x';
  n := VarArrayCreate([0, 5], 12);
  for i := 0 to 5 do
    n[i] := i * 4 - 3;
  limit := 7.5;
  below := 0;
  at := -1;
  line := IntToStr(kind) + ':';
  try
    for i := 0 to 5 do
    begin
      at := i;
      if t[i] < limit then below := below + 1;
    end;
  except
    line := line + ' ' + LastExceptionMessage;
  end;
  line := line + ' below ' + IntToStr(below) + ' at ' + IntToStr(at);
  key := '5';
  below := 0;
  for i := 0 to 5 do
    if n[i] < key then below := below + 1;
  line := line + ' key5 ' + IntToStr(below);
  key := '0.5';
  below := 0;
  for i := 0 to 5 do
    if key >= n[i] then below := below + 1;
  line := line + ' key0.5 ' + IntToStr(below);
  key := 'w';
  below := 0;
  try
    for i := 0 to 5 do
    begin
      at := i;
      if n[i] < key then below := below + 1;
    end;
  except
    line := line + ' ' + LastExceptionMessage;
  end;
  WriteLn(line + ' keyw ' + IntToStr(below) + ' at ' + IntToStr(at));
end;

{ Elements that are no texts beside a text key (Empty, Null, numbers held
  as texts by arithmetic), and texts of digits against a key of digits. }
procedure Mixed;
var t: Variant; i, below, same: Integer; key, line: string;
begin
  t := VarArrayCreate([0, 5], 12);
  t[1] := Null;
  t[2] := 'b';
  t[3] := 5;
  t[3] := t[3] + 10;
  t[4] := '15';
  t[5] := 'a';
  key := '15';
  line := 'mixed:';
  for i := 0 to 5 do
  begin
    below := 0;
    same := 0;
    try
      if t[i] < key then below := 1;
      if t[i] = key then same := 1;
      line := line + ' ' + IntToStr(below) + IntToStr(same);
    except
      line := line + ' ' + IntToStr(i) + '! ' + LastExceptionMessage;
    end;
  end;
  WriteLn(line);
end;

begin
  Keys(12);
  Keys(8);
  Keys(256);
  Numbers(12);
  Numbers(8);
  Numbers(256);
  Mixed;
end.

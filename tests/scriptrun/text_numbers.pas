{ Text elements that hold numbers: what arithmetic stored into them reads
  back as text, and texts changed or shared after a number was read from
  them. Each part runs at the top level and inside a routine. }
var kinds: Variant; g: Variant; gs: string; gi: Integer;

procedure Grow(var s: string);
begin
  s := s + '1';
end;

procedure Show(what: string; v: Variant);
var kind: string;
begin
  if VarIsStr(v) then
    kind := 'text'
  else if VarIsFloat(v) then
    kind := 'real'
  else
    kind := 'other';
  WriteLn(what + ': ' + VarToStr(v) + ' (' + kind + ')');
end;

procedure Parts(kind: Integer);
var a, w: Variant; s, t: string; i, n: Integer; x: Double;
begin
  a := VarArrayCreate([0, 9], kind);
  for i := 0 to 9 do
    a[i] := i * 3 - 4;
  for n := 1 to 3 do
    for i := 0 to 9 do
      a[i] := a[i] + a[(i + 1) mod 10] * 2;
  s := '';
  for i := 0 to 9 do
    s := s + a[i] + ' ';
  WriteLn(s);
  Show('length', Length(a[4]));
  Show('joined', a[1] + a[2]);
  Show('compared as texts', a[1] < a[2]);
  Show('beside a number', a[1] < 10);
  // a text taken before the element changes keeps its text
  s := a[3];
  a[3] := a[3] + 1;
  WriteLn(s + ' ' + a[3]);
  t := a[3];
  t[1] := '9';
  WriteLn(t + ' ' + a[3] + ' ' + IntToStr(a[3] * 1));
  // a number, then a decimal, then a number again
  a[5] := 7;
  a[5] := a[5] / 2;
  Show('decimal', a[5] * 2);
  a[5] := a[5] * 2;
  Show('whole again', a[5] + 1);
  // -0, large and fractional results
  a[6] := 0;
  a[6] := a[6] * -1.5;
  Show('minus zero', a[6]);
  x := 1 / (a[6] + 1);
  Show('one over', x);
  a[7] := 999999999999999;
  a[7] := a[7] + 1;
  Show('1E15', a[7]);
  a[7] := a[7] - 1;
  Show('under 1E15', a[7] * 1);
  a[8] := '+12';
  Show('plus sign', a[8] + 1);
  Show('plus sign kept', a[8]);
  a[8] := ' 12';
  Show('space', a[8] + 1);
  a[9] := '0012';
  Show('leading zeros', a[9] * 1);
  a[9] := a[9] * 1;
  Show('leading zeros gone', a[9]);
  // changed through a var parameter after a read
  a[2] := 41;
  Show('read', a[2] + 0);
  s := a[2];
  Grow(s);
  a[2] := s;
  Show('grown', a[2] + 0);
  // a text read as a number, then added to in place
  w := IntToStr(41);
  x := w * 2;
  w := w + '1';
  Show('appended', w * 2);
  a[1] := '52';
  x := a[1] * 2;
  w := a[1];
  a[1] := 0;
  w := w + '1';
  a[2] := w;
  Show('appended copy', a[2] * 2);
  // a stored number's text compared with texts
  a[4] := 3;
  a[4] := a[4] + 2;
  w := a[4];
  if w = '5' then
    WriteLn('equal to its text')
  else
    WriteLn('not equal to its text');
  case w of
    '4': WriteLn('case 4');
    '5': WriteLn('case 5');
  else
    WriteLn('case else');
  end;
  g := a;
  g[0] := g[0] + 100;
  Show('copy', g[0]);
  Show('original', a[0]);
end;

// A loop whose variable holds a text for some turns, then a number.
procedure Switching(turn: Integer);
var i: Integer; v, s: Variant;
begin
  v := 'a text';
  s := 0;
  for i := 1 to 1000 do
  begin
    s := s + i * 2;
    if i = turn then
      v := 7;
    if i > turn then
      s := s + v;
  end;
  Show('switched at ' + IntToStr(turn), s);
  Show('v', v);
end;

// Elements that hold a stored number read as texts every way a script reads
// a text: passed on, copied into other arrays, through the string
// routines, compared, grown in place and kept after the array changes.
procedure Texts(kind: Integer);
var a, b, d, v: Variant; s: string; i: Integer;
begin
  a := VarArrayCreate([0, 5], kind);
  for i := 0 to 5 do
    a[i] := i * 4 - 3;
  for i := 0 to 5 do
    a[i] := a[i] * 3 + 1;
  Show('kept', a[2]);
  WriteLn(IntToStr(Length(a[5])) + ' ' + Copy(a[5], 2, 1) + ' '
    + IntToStr(Pos('8', a[3])) + ' ' + UpperCase(a[1]) + ' ' + IntToStr(StrToInt(a[4]) + 1));
  WriteLn(Format('%s|%s', [a[0], a[1]]));
  Show('as texts', a[4] < a[5]);
  Show('same text', a[2] = '16');
  if a[2] = '16' then
    WriteLn('fused equal');
  case a[2] of
    '16': WriteLn('case of a text');
  else
    WriteLn('case else');
  end;
  s := a[5];
  s[1] := 'x';
  WriteLn(s + ' ' + a[5]);
  Show('joined empty', a[0] + '');
  Grow(s);
  WriteLn(s);
  v := a[4];
  a[4] := 0;
  Show('taken before', v);
  Show('taken + 1', v + 1);
  b := VarArrayCreate([0, 5], 12);
  d := VarArrayCreate([0, 5], 5);
  for i := 0 to 5 do
  begin
    b[i] := a[i];
    d[i] := a[i];
  end;
  Show('in a Variant array', b[5]);
  Show('in a Double array', d[5] / 4);
  v := a;
  a[5] := a[5] + 1;
  Show('copy keeps', v[5]);
  Show('changed', a[5]);
  Show('high bound', VarArrayHighBound(a, 1));
  a[1] := a[1] + 'y';
  Show('grown in place', a[1]);
  a[1] := -a[2];
  Show('negated', a[1]);
  // decimals, short and long, also made and read in a loop
  a[0] := 0.5;
  a[1] := -30.25;
  a[2] := 0.001;
  a[3] := 0.1 + 0.2;
  a[4] := 1 / 3;
  a[5] := 123456789.125;
  for i := 0 to 5 do
    a[i] := a[i] * 2 + 0.25;
  s := '';
  for i := 0 to 5 do
    s := s + a[i] + ' ';
  WriteLn(s);
  for i := 0 to 5 do
    a[i] := a[i] - a[(i + 1) mod 6] / 4;
  s := '';
  for i := 0 to 5 do
    s := s + a[i] + ' ';
  WriteLn(s);
  Show('decimal sum', a[0] + a[1]);
  Show('decimal length', Length(a[1]));
  Show('decimals as texts', a[0] < a[1]);
  Show('decimal beside a number', a[0] < 1);
  v := a[2];
  a[2] := a[2] + 0.5;
  Show('decimal taken', v);
  Show('decimal now', a[2]);
  a[3] := 0.0005;
  a[4] := 1E-7;
  a[5] := 0.5;
  a[5] := a[5] * 0;
  Show('small', a[3] + ' ' + a[4]);
  Show('zero from a decimal', a[5]);
  a[5] := -0.5;
  a[5] := a[5] + 'x';
  Show('decimal grown', a[5]);
end;

begin
  Texts(8);
  Texts(256);
  Switching(1);
  Switching(100);
  Switching(999);
  kinds := VarArrayCreate([0, 1], 12);
  kinds[0] := 256;
  kinds[1] := 8;
  for gi := 0 to 1 do
  begin
    WriteLn('kind ' + IntToStr(kinds[gi]));
    Parts(kinds[gi]);
  end;
  // the same at the top level
  g := VarArrayCreate([0, 4], 256);
  for gi := 0 to 4 do
    g[gi] := gi;
  for gi := 0 to 4 do
    g[gi] := g[gi] * g[gi] + g[(gi + 1) mod 5];
  gs := '';
  for gi := 0 to 4 do
    gs := gs + g[gi] + ';';
  WriteLn(gs);
  gs := g[2];
  g[2] := g[2] - 100;
  WriteLn(gs + ' ' + g[2] + ' ' + IntToStr(Length(g[2])));
  gs := g[4];
  gs := gs + '5';
  WriteLn(gs + ' ' + g[4] + ' ' + IntToStr(g[4] + 1));
  g := IntToStr(7);
  gi := g * 3;
  g := g + '0';
  WriteLn(IntToStr(g * 3));
end.

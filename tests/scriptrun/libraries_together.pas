// The default libraries working together, as a script author uses them.
var s, parts: string;
    q, r: Word;
    price: Double;

function Describe(n: Integer): string;
begin
  Result := IfThen(n mod 2 = 0, 'even', 'odd');
end;

begin
  s := 'abcdef';
  Delete(s, 2, 3);
  WriteLn(s);
  DivMod(17, 5, q, r);
  WriteLn(IntToStr(q) + '/' + IntToStr(r));
  WriteLn(Round(2.5));
  WriteLn(Round(3.5));
  price := RoundTo(1234.5678, -2);
  WriteLn(FloatToStr(price));
  WriteLn(Format('%.2f|%5d|%-4s|%x', [0.125, 42, 'ab', 255]));
  WriteLn(Describe(7));
  WriteLn(Math.IfThen(True, 1, 2));
  WriteLn(Soundex('Robert') + ' ' + Soundex('Rupert'));
  WriteLn(UpperCase(Trim('  vorn  ')) + IntToStr(Length('audit')));
  parts := ReplaceStr('a-b-c', '-', '+') + ' ' + Copy('abcdef', 3) + ' ' + IntToStr(Pos('cd', 'abcdcd'));
  WriteLn(parts);
  WriteLn(FormatFloat('#,##0.00', 1234567.891));
  WriteLn(FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2020, 1, 31), 1)));
  try
    StrToInt('12a');
  except
    WriteLn(LastExceptionClassName + ': ' + LastExceptionMessage);
  end;
end.

// Choosing among branches by value, with several values a branch and an
// else branch.
var i: Integer; s: string;
begin
  for i := 0 to 4 do
    case i of
      1: WriteLn('one');
      2, 3: WriteLn(IntToStr(i) + ' is two or three');
    else
      WriteLn(IntToStr(i) + ' is other');
    end;
  s := 'b';
  case s of
    'a': WriteLn('A');
    'b': WriteLn('B');
  end;
  case 7 of
    1: WriteLn('never');
  end;
  WriteLn('done');
end.

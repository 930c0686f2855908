{$FORM TDbgForm, Dbg.dfm}
procedure FormShow(Sender);
begin
  Label1.Caption := 'Shown';
end;

procedure Timer1Timer(Sender);
begin
  Timer1.Enabled := False;
  ModalResult := mrOk;
end;

procedure Button1Click(Sender);
begin
  Button1.Tag := Button1.Tag + 1;
  Button1.Caption := IntToStr(100 div (2 - Button1.Tag));
end;

// Errors it catches itself: a button without a form, a freed control.
function Guarded: string;
var b;
begin
  Result := '';
  try
    b := TButton.Create(nil);
  except
    Result := LastExceptionMessage;
  end;
  b := TButton.Create(Self);
  b.Free;
  try
    b.Caption := 'gone';
  except
    Result := Result + ' / ' + LastExceptionMessage;
  end;
end;

begin
end

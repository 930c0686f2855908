object ByValueForm: TByValueForm
  Caption = 'A key filter whose key is a value'
  object Digits: TEdit
    OnKeyPress = DigitsKeyPress
  end
end

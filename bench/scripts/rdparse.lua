local src, pos, len
local function Peek()
  if pos <= len then return string.sub(src, pos, pos) else return '' end
end
local Expr
local function Factor()
  local c = Peek()
  if c == '(' then
    pos = pos + 1
    local r = Expr()
    pos = pos + 1
    return r
  elseif c == '-' then
    pos = pos + 1
    return -Factor()
  else
    local r = 0
    while pos <= len and string.sub(src, pos, pos) >= '0' and string.sub(src, pos, pos) <= '9' do
      r = r * 10 + string.byte(src, pos) - 48
      pos = pos + 1
    end
    return r
  end
end
local function Term()
  local r = Factor()
  local c = Peek()
  while c == '*' or c == '%' do
    pos = pos + 1
    if c == '*' then r = math.fmod(r * Factor(), 1000003)
    else r = math.fmod(r, Factor() + 1) end
    c = Peek()
  end
  return r
end
Expr = function()
  local r = Term()
  local c = Peek()
  while c == '+' or c == '-' do
    pos = pos + 1
    if c == '+' then r = r + Term() else r = r - Term() end
    c = Peek()
  end
  return r
end
local total = 0
for round = 1, 10 do
  for i = 1, 300 do
    src = i .. '*(' .. round .. '+-3*' .. (i % 17) .. ')-(' .. (i * 3) .. '%7+12*(4-' .. (round % 5) .. '))+' .. (i * i)
    len = #src
    pos = 1
    total = math.fmod(total + Expr(), 1000000007)
  end
end
print(string.format('%d', total))

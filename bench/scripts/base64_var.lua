local function value(c)
  if c >= 97 then return c - 71
  elseif c >= 65 then return c - 65
  elseif c >= 48 then return c + 4
  elseif c == 43 then return 62
  else return 63 end
end
local function work(n, rounds)
  local alpha = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
  local byte = string.byte
  local parts = {}
  for i = 1, n do parts[i] = string.char(40 + (i * 11 + i // 5) % 80) end
  local s = table.concat(parts)
  local codes = {}
  local total = 0
  for round = 1, rounds do
    local k, i = 0, 1
    while i + 2 <= n do
      local b1, b2, b3 = byte(s, i, i + 2)
      codes[k] = byte(alpha, b1 // 4 + 1)
      codes[k + 1] = byte(alpha, (b1 % 4) * 16 + b2 // 16 + 1)
      codes[k + 2] = byte(alpha, (b2 % 16) * 4 + b3 // 64 + 1)
      codes[k + 3] = byte(alpha, b3 % 64 + 1)
      k = k + 4
      i = i + 3
    end
    local len = k
    local check = 0
    k = 0
    while k < len do
      local v = ((value(codes[k]) * 64 + value(codes[k + 1])) * 64 + value(codes[k + 2])) * 64 + value(codes[k + 3])
      check = (check * 5 + v // 65536 + (v // 256) % 256 * 3 + v % 256 * 7) % 1000003
      k = k + 4
    end
    total = (total + check + len) % 1000000007
  end
  return total
end
print(work(6000, 2))

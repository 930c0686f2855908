local function work(n, rounds)
  local alpha = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
  local dec = {}
  for i = 0, 255 do dec[i] = 0 end
  for i = 1, 64 do dec[string.byte(alpha, i)] = i - 1 end
  local parts = {}
  for i = 1, n do parts[i] = string.char(32 + (i * 13 + i // 7) % 95) end
  local s = table.concat(parts)
  local sub, byte = string.sub, string.byte
  local total = 0
  for round = 1, rounds do
    local out = {}
    local i = 1
    while i + 2 <= n do
      local b1, b2, b3 = byte(s, i, i + 2)
      local a = (b1 >> 2) + 1
      local b = ((b1 & 3) << 4) + (b2 >> 4) + 1
      local c = ((b2 & 15) << 2) + (b3 >> 6) + 1
      local d = (b3 & 63) + 1
      out[#out + 1] = sub(alpha, a, a) .. sub(alpha, b, b) .. sub(alpha, c, c) .. sub(alpha, d, d)
      i = i + 3
    end
    local enc = table.concat(out)
    local len = #enc
    local check = 0
    i = 1
    while i <= len do
      local v = (dec[byte(enc, i)] << 18) + (dec[byte(enc, i + 1)] << 12) + (dec[byte(enc, i + 2)] << 6) + dec[byte(enc, i + 3)]
      check = (check * 7 + (v >> 16) + ((v >> 8) & 255) * 3 + (v & 255) * 5) % 1000003
      i = i + 4
    end
    total = (total + check + len) % 1000000007
  end
  return total
end
print(work(9000, 2))
